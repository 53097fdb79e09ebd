// Child windows whose messages go to a COM object.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <functional>
#include <optional>

// A message's result, or nothing to let the message go on.
using MessageResult = std::optional<LRESULT>;

class ChildWindow {
 public:
  using Handler = std::function<MessageResult(UINT message, WPARAM wParam, LPARAM lParam)>;

  // The window is a member of `owner`, which is kept alive for the span of each message: the handler may lead a host to
  // release it. An exception from the handler lets the message go on, or fails WM_CREATE.
  ChildWindow(IUnknown& owner, Handler handler) : m_owner(owner), m_handler(std::move(handler)) {}
  ChildWindow(const ChildWindow&) = delete;
  ChildWindow& operator=(const ChildWindow&) = delete;
  // Destroys a window that is still there, without troubling the handler.
  ~ChildWindow();

  // A window without behaviour of its own. The handler sees every message from WM_NCCREATE on.
  bool Create(HWND parent, const RECT& bounds, DWORD style);
  // A contained window: one of an existing class, whose messages pass the handler before the class's own procedure
  // once it has been made. It starts hidden.
  bool CreateContained(const char* className, HWND parent, const RECT& bounds, int id);
  void Destroy();

  // Null while there is none, also after its parent has taken it along.
  HWND Handle() const { return m_window; }

 private:
  static LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  static LRESULT CALLBACK ContainedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  static LRESULT Route(WNDPROC next, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND NewWindow(const char* className, HWND parent, const RECT& bounds, DWORD style, int id);
  void Attach(HWND window);
  HWND Detach();

  IUnknown& m_owner;
  const Handler m_handler;
  HWND m_window = nullptr;
};
