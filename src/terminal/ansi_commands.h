// The control sequences that the ANSI and VT100 emulations share.
#pragma once

#include <string_view>

#include "terminal/screen_model.h"

inline constexpr char kEsc = '\x1B';
inline constexpr char kCsi = '\x9B';  // ESC [ in one byte
inline constexpr char kIdentityReply[] = "\x1B[?1;2c";

// A sequence from its introducer to its last byte, which chooses the command.
void AnsiExecute(ScreenModel& screen, std::string_view sequence);
