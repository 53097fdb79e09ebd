#include "com/automation_types.h"
#include "control/pages/pages.h"
#include "resources/property_pages_ids.h"

namespace {

using CheckBox = ControlPage::CheckBox;

constexpr CheckBox kAutoReceive{IDC_TERMINAL_AUTO_RECEIVE, &IKelComm::get_AutoReceive, &IKelComm::put_AutoReceive};
constexpr CheckBox kAutoSend{IDC_TERMINAL_AUTO_SEND, &IKelComm::get_AutoSend, &IKelComm::put_AutoSend};
constexpr CheckBox kScrollRow{IDC_TERMINAL_SCROLL_ROW, &IKelComm::get_AutoScrollRow, &IKelComm::put_AutoScrollRow};
constexpr CheckBox kScrollColumn{IDC_TERMINAL_SCROLL_COLUMN, &IKelComm::get_AutoScrollColumn,
                                 &IKelComm::put_AutoScrollColumn};
constexpr CheckBox kScrollKeyboard{IDC_TERMINAL_SCROLL_KEYBOARD, &IKelComm::get_AutoScrollKeyboard,
                                   &IKelComm::put_AutoScrollKeyboard};
constexpr CheckBox kEcho{IDC_TERMINAL_ECHO, &IKelComm::get_Echo, &IKelComm::put_Echo};
constexpr CheckBox kInputEcho{IDC_TERMINAL_INPUT_ECHO, &IKelComm::get_InputEcho, &IKelComm::put_InputEcho};

// In the order of CaptureMode's values.
constexpr const char* kCaptureModes[] = {"Standard", "Binary", "Visible"};

}  // namespace

CPropTerminal::CPropTerminal()
    : ControlPage({"CPropTerminal", IDD_TERMINAL_PAGE, IDS_TERMINAL_TITLE, IDS_TERMINAL_HELP_FILE, IDS_TERMINAL_DOC}) {}

void CPropTerminal::Read(IKelComm& control) {
  ReadCheckBoxes(control, {kAutoReceive, kAutoSend, kScrollRow, kScrollColumn, kScrollKeyboard, kEcho, kInputEcho});
  SendItemMessage(IDC_TERMINAL_CAPTURE_MODE, CB_RESETCONTENT);
  AddComboStrings(IDC_TERMINAL_CAPTURE_MODE, kCaptureModes);
  SetComboSel(IDC_TERMINAL_CAPTURE_MODE, ValueOf(control, &IKelComm::get_CaptureMode));
  SetItemText(IDC_TERMINAL_CAPTURE_FILE, TextOf(control, &IKelComm::get_CaptureFilename));
  SetItemInt(IDC_TERMINAL_COLUMNS, ValueOf(control, &IKelComm::get_Columns));
  SetItemInt(IDC_TERMINAL_ROWS, ValueOf(control, &IKelComm::get_Rows));
  SetItemInt(IDC_TERMINAL_SCROLL_ROWS, ValueOf(control, &IKelComm::get_ScrollRows));
}

void CPropTerminal::Write(IKelComm& control) {
  WriteCheckBoxes(control, {kAutoSend, kAutoReceive, kScrollRow, kScrollColumn, kScrollKeyboard, kInputEcho, kEcho});
  control.put_CaptureMode(static_cast<CaptureMode>(GetComboSel(IDC_TERMINAL_CAPTURE_MODE)));
  control.put_CaptureFilename(Bstr(GetItemText(IDC_TERMINAL_CAPTURE_FILE, MAX_PATH - 1)).Get());
  control.put_Columns(GetItemInt(IDC_TERMINAL_COLUMNS));
  control.put_Rows(GetItemInt(IDC_TERMINAL_ROWS));
  control.put_ScrollRows(GetItemInt(IDC_TERMINAL_SCROLL_ROWS));
}
