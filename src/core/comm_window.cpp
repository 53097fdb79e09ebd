#include "core/comm_window.h"

#include "core/events.h"
#include "core/port.h"
#include "core/terminal_link.h"
#include "core/transfer_link.h"
#include "platform/debug_report.h"
#include "platform/format.h"
#include "platform/messages.h"
#include "platform/module.h"

namespace {

constexpr size_t kLongestTitle = 254;

void Rename(tagCOMCTL& comm, std::string_view name) {
  CopyText(name, comm.identity.objectName, sizeof comm.identity.objectName);
}

void OnDestroy(tagCOMCTL& comm) {
  if (!comm.IsAlive()) return;
  comm.life = tagCOMCTL::Life::kBeingDestroyed;
  const ScopeExit detach([&] { DetachRecord(comm); });
  EndTransferThread(comm);
  CloseTerminal(comm);
  StopPolling(comm);
  DropLineAndClose(comm);
}

// When this fails the system sends WM_DESTROY, which undoes what was done.
LRESULT OnCreate(HWND window, const CREATESTRUCTA& creation) {
  static std::atomic<int> objectCount;
  return ResultOr(-1, [&] {
    const CommRef comm = AttachRecord(window);
    CreateTerminal(*comm, creation);
    Rename(*comm, Format("Comm%d", ++objectCount));
    InvalidateRect(window, nullptr, TRUE);
    return 0;
  });
}

std::optional<LRESULT> HandleMessage(tagCOMCTL& comm, UINT message, WPARAM wParam, LPARAM lParam) {
  if (const auto result = OnTransferMessage(comm, message, wParam, lParam)) return result;
  switch (message) {
    case WM_DESTROY:
      OnDestroy(comm);
      return 0;
    case WM_SETTEXT:
      if (const auto name = TextOf(reinterpret_cast<const char*>(lParam)); name.size() <= kLongestTitle) {
        Rename(comm, name);
      }
      return 0;
    case WM_GETTEXT:
      return CopyText("", reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    case WM_TIMER:
      OnCommTimer(comm);
      return 0;
    case kCommEventMessage:
      if (comm.identity.owner) comm.identity.owner->OnCommEventMessage(comm.Window(), static_cast<int>(wParam));
      return 0;
    case kRaiseEventMessage:
      NotifyCommEvent(comm, static_cast<int>(wParam));
      return 0;
    default:
      return OnTerminalMessage(comm, message, wParam, lParam);
  }
}

HWND CreateCommWindow(HWND parent, const char* title, DWORD style) {
  if (!RegisterCommObjectClass()) return nullptr;
  return CreateWindowExA(0, kCommObjectClass, title, style, 0, 0, 0, 0, parent, nullptr, LibraryInstance(), nullptr);
}

}  // namespace

LRESULT CALLBACK CommObjectWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return OnCreate(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
  const auto result = WithRecord(window, [&](tagCOMCTL& comm) { return HandleMessage(comm, message, wParam, lParam); });
  return result ? *result : DefWindowProcA(window, message, wParam, lParam);
}

int RegisterCommObjectClass() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = CommObjectWndProc;
  windowClass.cbWndExtra = sizeof(LONG_PTR);
  windowClass.hInstance = LibraryInstance();
  windowClass.hCursor = LoadCursor(nullptr, IDC_IBEAM);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kCommObjectClass;
  return RegisterClassA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

CommObjectModule InitCommObjectModule() {
  return {LoadIconA(LibraryInstance(), MAKEINTRESOURCEA(1)),
          {GetSystemMetrics(SM_CXICON) * 7 / 8, GetSystemMetrics(SM_CYICON) * 7 / 8},
          RegisterCommObjectClass() != 0,
          TransferMessage()};
}

int WINAPI InitKelCommObjects() {
  WithoutThrowing([] {
    // Open for the life of the process.
    const HANDLE reports = CreateFileA(InWindowsFolder("tracely2.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_FLAG_WRITE_THROUGH, nullptr);
    if (IsHandle(reports)) SetReportFile(reports);
  });
  SetReportHook(TracelyReportHook);
  return RegisterCommObjectClass();
}

HWND WINAPI CreateCommObject(HWND parent) {
  return parent ? CreateCommObjectName(parent, "") : CreateCommWindow(nullptr, "", WS_POPUP);
}

HWND WINAPI CreateCommObjectName(HWND parent, const char* title) {
  return CreateCommWindow(parent, title, WS_CHILD | WS_VSCROLL | WS_HSCROLL);
}

int WINAPI DestroyCommObject(HWND window) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    if (comm.events.busyCount != 0) return false;
    if (IsOnThreadOf(window)) return DestroyWindow(window) != FALSE;
    // From a handler on the transfer's thread. Only its own thread can destroy a window.
    SendMessageA(window, WM_CLOSE, 0, 0);
    return !comm.IsAlive();
  });
}

void WINAPI SetObjectName(HWND window, const char* name) {
  WithRecord(window, [&](tagCOMCTL& comm) { Rename(comm, name ? name : "KelComm"); });
}

void SetOwnerControl(HWND window, CommOwner* owner) {
  WithRecord(window, [&](tagCOMCTL& comm) { comm.identity.owner = owner; });
}
