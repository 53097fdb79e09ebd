#pragma once

#include <windows.h>

// Dispatches the thread's waiting messages for as long as `goOn` says so. A WM_QUIT is left for the host's own loop
// and makes the result false.
template <class Condition>
bool PumpMessagesWhile(Condition goOn) {
  MSG message;
  while (goOn() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

// Only what other threads have sent; posted messages stay where they are.
inline void AnswerSentMessages() {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

inline bool IsOnThreadOf(HWND window) { return GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId(); }
