/*
 * Makes a popup window that can be the parent of comm objects and listens to their notifications.
 * The window's user data leads WindowProc back to its HostWindow, where it records the event code
 * from each WM_COMMAND before calling the handler.
 */
#include "rig/comm_host.h"

HostWindow::HostWindow(int width, int height) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = "TestHost";
  RegisterClassA(&windowClass);
  m_window = CreateWindowA("TestHost", "Host", WS_POPUP | WS_CLIPCHILDREN, 20, 20, width, height, nullptr, nullptr,
                           nullptr, nullptr);
  SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HostWindow::~HostWindow() { DestroyWindow(m_window); }

LRESULT CALLBACK HostWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // Messages sent during CreateWindowA come before the user data is set, so self is still null.
  if (message != WM_COMMAND || !self) return DefWindowProcA(window, message, wParam, lParam);
  self->events.push_back(HIWORD(lParam));
  // A copy, because the handler may replace itself.
  if (const auto handler = self->onEvent) handler(HIWORD(lParam));
  return 0;
}
