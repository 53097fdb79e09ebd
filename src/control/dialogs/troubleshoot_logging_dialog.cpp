/*
 * Gives the troubleshooter a white page whose four buttons open or delete two text logs in the
 * Windows folder. A button's id picks a handler, which passes a file name to ViewLog or ResetLog
 * and shows a message box only when that fails. Nothing is remembered between clicks, so each one
 * works on the file as it is at that moment.
 */
#include "control/dialogs/troubleshoot_logging_dialog.h"

#include <shellapi.h>

#include "control/dialogs/dialog_look.h"
#include "platform/module.h"
#include "resources/troubleshooter_ids.h"

namespace {

constexpr char kTracelyLogFileName[] = "Tracely.txt";

bool ViewLog(const char* name) {
  constexpr INT_PTR kHighestError = 32;
  // This is a status in the shape of a handle: above 32 means success, so 2, file not found, makes
  // ViewLog false.
  const HINSTANCE result =
      ShellExecuteA(nullptr, "open", InWindowsFolder(name).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > kHighestError;
}

bool ResetLog(const char* name) {
  const std::string path = InWindowsFolder(name);
  // A log that does not exist counts as reset. GetLastError has to come straight after the failed
  // delete, since another call could overwrite the code.
  return DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace

CTroubleshootLoggingDialog::CTroubleshootLoggingDialog() : Dialog(IDD_LOGGING_PAGE) {}

Dialog::Handled CTroubleshootLoggingDialog::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The dialog's own WM_ERASEBKGND fills it with this brush too.
  if (message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC) return UseWhiteBackground(wParam);
  return Dialog::ProcessWindowMessage(message, wParam, lParam);
}

void CTroubleshootLoggingDialog::OnCommand(UINT /*code*/, UINT id) {
  switch (id) {
    case IDC_LOGGING_VIEW_TRACELY:
      return OnViewTracelyLog();
    case IDC_LOGGING_RESET_TRACELY:
      return OnResetTracelyLog();
    case IDC_LOGGING_VIEW_TERMINAL:
      return OnViewTerminalLog();
    case IDC_LOGGING_RESET_TERMINAL:
      return OnResetTerminalLog();
  }
}

void CTroubleshootLoggingDialog::OnViewTracelyLog() const {
  // ResetLog deletes the file instead of emptying it, so a log that was just reset has nothing to
  // open until it is written again.
  if (!ViewLog(kTracelyLogFileName)) Inform("The Tracely log is currently empty.", "View Tracely Log");
}

void CTroubleshootLoggingDialog::OnResetTracelyLog() const {
  if (ResetLog(kTracelyLogFileName)) return;
  Inform("The Tracely log file could not be cleared.\r\nIt may be in use by another application.", "Reset Tracely Log");
}

void CTroubleshootLoggingDialog::OnViewTerminalLog() const {
  if (!ViewLog(kTerminalLogFileName)) Inform("The terminal log is currently empty.", "View Terminal Log");
}

void CTroubleshootLoggingDialog::OnResetTerminalLog() const {
  if (ResetLog(kTerminalLogFileName)) return;
  Inform("The terminal log file could not be cleared.\r\nIt may be in use by another application.",
         "Reset Terminal Log");
}

void CTroubleshootLoggingDialog::Inform(const char* text, const char* caption) const {
  MessageBoxA(Window(), text, caption, MB_OK | MB_ICONINFORMATION);
}
