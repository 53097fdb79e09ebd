#include "rig/waiting.h"

#include <tuple>

#include "platform/deadline.h"
#include "platform/messages.h"

void DispatchWaitingMessages() {
  PumpMessagesWhile([] { return true; });
}

bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds) {
  for (const Deadline deadline(milliseconds);; MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT)) {
    DispatchWaitingMessages();
    if (condition()) return true;
    if (deadline.HasPassed()) return false;
  }
}

void DispatchMessagesFor(DWORD milliseconds) {
  std::ignore = WaitUntil([] { return false; }, milliseconds);
}

WhenReady::WhenReady(std::function<bool()> condition, std::function<void()> action)
    : m_condition(std::move(condition)),
      m_action(std::move(action)),
      m_window(CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {
  SetTimer(m_window, reinterpret_cast<UINT_PTR>(this), USER_TIMER_MINIMUM, OnTimer);
}

WhenReady::~WhenReady() { DestroyWindow(m_window); }

void CALLBACK WhenReady::OnTimer(HWND window, UINT, UINT_PTR id, DWORD) {
  auto& self = *reinterpret_cast<WhenReady*>(id);
  if (self.m_hasRun || !self.m_condition()) return;
  KillTimer(window, id);
  self.m_hasRun = true;
  self.m_action();
}
