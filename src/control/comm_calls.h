// The comm object's functions that take buffers, as the control uses them.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/messages.h"
#include "portwright.h"

inline bool OutputBytes(HWND window, std::string_view bytes) {
  return Output(window, bytes.data(), static_cast<int>(bytes.size()));
}

inline std::string SettingsOf(HWND window) {
  char settings[PW_SETTINGS_SIZE] = "";
  GetSettings(window, settings);
  return settings;
}

// The targets of a lookup that waits. The string's own terminator is the empty target that ends them.
inline std::string TargetList(std::string texts, char separator) {
  std::ranges::replace(texts, separator, '\0');
  return texts + '\0';
}

// False when it met a WM_QUIT, which it has left for the host's own loop.
inline bool PumpWaitingMessages() {
  return PumpMessagesWhile([] { return true; });
}
