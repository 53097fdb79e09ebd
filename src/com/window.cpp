#include "com/window.h"

#include "com/com_ptr.h"
#include "platform/module.h"
#include "platform/scope.h"

namespace {

constexpr char kPlainClass[] = "PortwrightControl";

}  // namespace

ChildWindow::~ChildWindow() {
  if (const HWND window = Detach()) DestroyWindow(window);
}

bool ChildWindow::Create(HWND parent, const RECT& bounds, DWORD style) {
  WNDCLASSA plain{};
  plain.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  plain.lpfnWndProc = PlainProc;
  plain.hInstance = LibraryInstance();
  plain.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  plain.lpszClassName = kPlainClass;
  RegisterClassA(&plain);  // fails harmlessly from the second time on
  return NewWindow(kPlainClass, parent, bounds, style, 0) != nullptr;
}

bool ChildWindow::CreateContained(const char* className, HWND parent, const RECT& bounds, int id) {
  const HWND window = NewWindow(className, parent, bounds, 0, id);
  if (!window) return false;
  Attach(window);
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ContainedProc));
  return true;
}

void ChildWindow::Destroy() {
  if (m_window) DestroyWindow(m_window);
}

HWND ChildWindow::NewWindow(const char* className, HWND parent, const RECT& bounds, DWORD style, int id) {
  return CreateWindowExA(0, className, "", style | WS_CHILD, bounds.left, bounds.top, bounds.right - bounds.left,
                         bounds.bottom - bounds.top, parent, reinterpret_cast<HMENU>(id), LibraryInstance(),
                         className == kPlainClass ? this : nullptr);
}

void ChildWindow::Attach(HWND window) {
  m_window = window;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HWND ChildWindow::Detach() {
  if (m_window) SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
  return std::exchange(m_window, nullptr);
}

LRESULT CALLBACK ChildWindow::PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<ChildWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    if (self) self->Attach(window);
  }
  return Route(DefWindowProcA, window, message, wParam, lParam);
}

LRESULT CALLBACK ChildWindow::ContainedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return Route(reinterpret_cast<WNDPROC>(GetClassLongPtrA(window, GCLP_WNDPROC)), window, message, wParam, lParam);
}

LRESULT ChildWindow::Route(WNDPROC next, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ChildWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!self) return CallWindowProcA(next, window, message, wParam, lParam);
  const ComPtr keepAlive(&self->m_owner);
  const MessageResult failure = message == WM_CREATE ? MessageResult(-1) : std::nullopt;
  if (const auto result = ResultOr(failure, [&] { return self->m_handler(message, wParam, lParam); })) return *result;
  if (self->m_window != window) return 0;  // the handler has destroyed it
  if (message == WM_NCDESTROY) self->Detach();
  return CallWindowProcA(next, window, message, wParam, lParam);
}
