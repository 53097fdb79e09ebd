// Tests wait for conditions, and behave as a host does meanwhile: they dispatch messages.
#pragma once

#include <windows.h>

#include <functional>

// Long, because a loaded machine is not a failure.
inline constexpr DWORD kPatience = 30'000;

void DispatchWaitingMessages();

// False when the condition still does not hold after the time.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = kPatience);

// Only for showing that something does not happen, or how often it does.
void DispatchMessagesFor(DWORD milliseconds);

// Runs an action from the thread's message loop, once, as soon as a condition holds: the way into a blocking call or a
// modal dialog. It is forgotten when this object goes.
class WhenReady {
 public:
  WhenReady(std::function<bool()> condition, std::function<void()> action);
  WhenReady(const WhenReady&) = delete;
  WhenReady& operator=(const WhenReady&) = delete;
  ~WhenReady();

  bool HasRun() const { return m_hasRun; }

 private:
  static void CALLBACK OnTimer(HWND window, UINT, UINT_PTR id, DWORD);

  std::function<bool()> m_condition;
  std::function<void()> m_action;
  HWND m_window;
  bool m_hasRun = false;
};
