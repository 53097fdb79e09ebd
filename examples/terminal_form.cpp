// terminal_form PORT [DOWNLOAD-FOLDER]: a form with the control on it, as a form designer would make one.
// The container is AtlAxWin, which comes with Windows. The control has to be registered.
#include <windows.h>

#include <ocidl.h>
#include <wrl/client.h>

#include <cstdlib>
#include <string>

#include "portwright_control.h"

using Microsoft::WRL::ComPtr;

namespace {

HWND container;

class Text {
 public:
  explicit Text(const wchar_t* text) : m_text(SysAllocString(text)) {}
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { SysFreeString(m_text); }

  operator BSTR() const { return m_text; }

 private:
  BSTR m_text;
};

template <class Function>
Function* ContainerFunction(const char* name) {
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"atl.dll"), name)));
}

ComPtr<IKelComm> PlaceControl(HWND form) {
  auto* const initialise = ContainerFunction<BOOL WINAPI()>("AtlAxWinInit");
  auto* const getControl = ContainerFunction<HRESULT WINAPI(HWND, IUnknown**)>("AtlAxGetControl");
  if (!initialise || !getControl || !initialise()) return nullptr;
  RECT area;
  GetClientRect(form, &area);
  container = CreateWindowW(L"AtlAxWin", L"Portwright.CommControl", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                            area.right, area.bottom, form, nullptr, nullptr, nullptr);
  ComPtr<IUnknown> control;
  ComPtr<IKelComm> comm;
  if (SUCCEEDED(getControl(container, &control)) && control) control->QueryInterface(IID_IKelComm, &comm);
  return comm;
}

// The defaults do the rest: a VT100 that shows what arrives, sends what is typed and starts ZModem downloads.
void Connect(IKelComm& comm, const wchar_t* port, const wchar_t* downloadFolder) {
  const Text name(port);
  VARIANT portName{};
  V_VT(&portName) = VT_BSTR;
  V_BSTR(&portName) = name;
  comm.put_CommPort(portName);
  comm.put_Settings(Text(L"115200,n,8,1"));
  comm.put_XferPath(Text(downloadFolder));
  comm.put_ScrollRows(1000);
  comm.put_ForeColor(TerminalColor_LightGray);
  comm.put_BackColor(TerminalColor_Black);
  comm.put_Contents(Text(L""));
  comm.put_PortOpen(VARIANT_TRUE);  // the status bar says how it went
}

LRESULT CALLBACK FormProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      MoveWindow(container, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      SetFocus(GetWindow(container, GW_CHILD));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(form, message, wParam, lParam);
  }
}

int Run(const wchar_t* port, const wchar_t* downloadFolder) {
  WNDCLASSW formClass{};
  formClass.lpfnWndProc = FormProc;
  formClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  formClass.lpszClassName = L"TerminalForm";
  RegisterClassW(&formClass);
  const HWND form =
      CreateWindowW(formClass.lpszClassName, L"Portwright terminal", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 40, 680,
                    500, nullptr, nullptr, nullptr, nullptr);
  const ComPtr<IKelComm> comm = PlaceControl(form);
  if (!comm) {
    MessageBoxW(nullptr, L"Register the control first: regsvr32 Portwright.ocx", L"Portwright", MB_ICONERROR);
    return 1;
  }
  Connect(*comm.Get(), port, downloadFolder);
  ShowWindow(form, SW_SHOWNORMAL);
  for (MSG message; GetMessageW(&message, nullptr, 0, 0) > 0;) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  OleInitialize(nullptr);
  const int status = Run(__argc > 1 ? __wargv[1] : L"COM1", __argc > 2 ? __wargv[2] : L"");
  OleUninitialize();
  return status;
}
