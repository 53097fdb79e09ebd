// The control's own window, which holds the toolbar, the terminal and the status bar.
#include "control/bars.h"
#include "control/member_pattern.h"
#include "core/comm_window.h"

namespace {

constexpr int kTerminalId = 0;

int HeightOf(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  return bounds.bottom - bounds.top;
}

void Place(HWND window, int top, int width, int height, UINT flags = 0) {
  SetWindowPos(window, nullptr, 0, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE | flags);
}

UINT Visibility(bool isShown) { return isShown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW; }

}  // namespace

MessageResult CKelCommCtl::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_SETFOCUS:
      return OnSetFocus(wParam, lParam);
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != 0);
      return {};
    case WM_SIZE:
      OnSize();
      return 0;
    case WM_NOTIFY:
      return OnToolbarNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_COMMAND:
      if (LOWORD(wParam) == kTerminalId) return OnCommNotify();
      if (const auto command = CommandOfButton(LOWORD(wParam))) OnButton(*command);
      return 0;
    default:
      return OleControl::ProcessWindowMessage(message, wParam, lParam);
  }
}

LRESULT CKelCommCtl::OnCreate() {
  // The port goes with the hidden object. Closed in this way, PortStatus does not go on saying "Connected".
  if (GetPortOpen(GetCommWindow())) put_PortOpen(VARIANT_FALSE);
  DestroyHiddenCommObject();
  const HWND window = ControlWindow();
  RECT client{};
  GetClientRect(window, &client);
  if (!m_ctlCommObject.CreateContained(kCommObjectClass, window, client, kTerminalId)) return -1;
  OutputDebugStringA("Comm Control Created\n");
  m_hWndToolbar = CreateCommToolbar(window);
  m_hWndStatusbar = CreateCommStatusbar(window);
  ApplyProperties();
  put_BorderStyle(static_cast<CommBorderStyle>(m_properties.BorderStyle));
  // Last, because a handler of Show would otherwise work on a comm object that knows neither port nor settings.
  ShowWindow(m_ctlCommObject.Handle(), SW_SHOWNA);
  return 0;
}

// A container may save the control after it has deactivated it, and most properties are read from the comm object.
void CKelCommCtl::OnDestroy() {
  if (IsConnected()) put_PortOpen(VARIANT_FALSE);
  m_hWndToolbar = m_hWndStatusbar = nullptr;
  m_ctlCommObject.Destroy();
  if (m_isReleased || m_hWndNonVisibleControl) return;
  CreateHiddenCommObject();
  ApplyProperties();
}

MessageResult CKelCommCtl::OnSetFocus(WPARAM wParam, LPARAM lParam) {
  const MessageResult result = OleControl::ProcessWindowMessage(WM_SETFOCUS, wParam, lParam);
  if (IsInPlaceActive()) {
    UIActivate();
    if (!IsChild(ControlWindow(), GetFocus())) SetFocus(m_ctlCommObject.Handle());
  }
  return result;
}

LRESULT CKelCommCtl::OnCommNotify() {
  const HWND window = GetCommWindow();
  return OnCommEvent(window, kTerminalId, GetLastCommEvent(window));
}

void CKelCommCtl::OnShowWindow(bool isShown) {
  if (AreEventsFrozen()) return;
  LogEvent(isShown ? "Show" : "Hide");
  isShown ? m_fire.Fire_Show() : m_fire.Fire_Hide();
}

void CKelCommCtl::OnSize() {
  RECT client{};
  if (!GetClientRect(ControlWindow(), &client)) return;
  const int statusHeight = HeightOf(m_hWndStatusbar);
  const int top = m_properties.ToolbarVisible ? kToolbarHeight : 0;
  const int bottom = client.bottom - (m_properties.StatusbarVisible ? statusHeight : 0);
  Place(m_ctlCommObject.Handle(), top, client.right, std::max(bottom - top, 0));
  Place(m_hWndStatusbar, bottom, client.right, statusHeight, Visibility(m_properties.StatusbarVisible));
  Place(m_hWndToolbar, 0, client.right, kToolbarHeight, Visibility(m_properties.ToolbarVisible));
  UpdateStatus();
}

void CKelCommCtl::UpdateStatus() {
  if (!m_hWndStatusbar) return;
  ShowStatus(m_hWndStatusbar, m_bstrPortStatus.Ansi(), m_szPortName);
  const Connection withoutPort = m_bTapiConnected ? Connection::kDialling : Connection::kClosed;
  EnableButtonsFor(m_hWndToolbar, GetPortOpen(GetCommWindow()) ? Connection::kOpen : withoutPort);
}

HRESULT CKelCommCtl::OnDraw(HDC dc, const RECT& bounds) {
  return Run([&] {
    PushFont(false);
    FillRect(dc, &bounds, GetSysColorBrush(COLOR_ACTIVECAPTION));
  });
}

STDMETHODIMP CKelCommCtl::SetObjectRects(const RECT* position, const RECT* clip) {
  return Run([&] { OleControl::SetObjectRects(position, clip); });
}

// The keys with which a container would move the focus.
STDMETHODIMP CKelCommCtl::TranslateAccelerator(MSG* message) {
  if (!message) return E_POINTER;
  const WPARAM key = message->wParam;
  const bool isKeyMessage = message->message >= WM_KEYFIRST && message->message < WM_UNICHAR;
  if (!isKeyMessage || (key != VK_TAB && (key < VK_LEFT || key > VK_DOWN))) return S_FALSE;
  SendMessageA(GetCommWindow(), message->message, key, message->lParam);
  return S_OK;
}

HRESULT CKelCommCtl::PutBarVisible(bool& field, VARIANT_BOOL value) {
  return Run([&] {
    if (std::exchange(field, FromHost(value)) != FromHost(value)) OnSize();
  });
}

STDMETHODIMP CKelCommCtl::get_ToolbarVisible(VARIANT_BOOL* value) {
  return Get(kUnlogged, value, m_properties.ToolbarVisible);
}
STDMETHODIMP CKelCommCtl::put_ToolbarVisible(VARIANT_BOOL value) {
  return PutBarVisible(m_properties.ToolbarVisible, value);
}

STDMETHODIMP CKelCommCtl::get_StatusbarVisible(VARIANT_BOOL* value) {
  return Get(kUnlogged, value, m_properties.StatusbarVisible);
}
STDMETHODIMP CKelCommCtl::put_StatusbarVisible(VARIANT_BOOL value) {
  return PutBarVisible(m_properties.StatusbarVisible, value);
}

STDMETHODIMP CKelCommCtl::get_CommandState(CommCommand command, CommandState* value) {
  return Return(value, [&] { return GetButtonState(m_hWndToolbar, command); });
}

STDMETHODIMP CKelCommCtl::put_CommandState(CommCommand command, CommandState value) {
  return Run([&] { SetButtonState(m_hWndToolbar, command, value); });
}
