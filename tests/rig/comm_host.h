// The host's side of a comm object.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "portwright.h"
#include "rig/cable.h"

// A top-level window that keeps the events of its comm objects and can act on them.
class HostWindow {
 public:
  explicit HostWindow(int width = 700, int height = 460);
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  ~HostWindow();

  HWND Get() const { return m_window; }

  std::vector<int> events;
  std::function<void(int event)> onEvent;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_window;
};

// Inline, so that the rig itself links without the library.

inline bool OpenPort(HWND comm, const char* name) {
  SetCommPort(comm, name);
  return SetPortOpen(comm, 1, nullptr);
}

inline bool OutputText(HWND comm, std::string_view text) {
  return Output(comm, text.data(), static_cast<int>(text.size()));
}

inline std::string TakeInput(HWND comm, int most = 4096) {
  std::string input(most, '\0');
  input.resize(GetInput(comm, input.data(), most));
  return input;
}

// Sends from the far end and waits until the port holds it.
[[nodiscard]] inline bool Deliver(Cable& cable, HWND comm, std::string_view bytes) {
  const int expected = GetInBufferCount(comm) + static_cast<int>(bytes.size());
  cable.Send(bytes);
  return WaitUntil([&] { return GetInBufferCount(comm) >= expected; });
}
