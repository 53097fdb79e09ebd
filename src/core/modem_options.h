// The strings with which a Hayes modem is driven.
#pragma once

#include <string>

#include "core/comm_record.h"

enum ModemString {
  kModemName,
  kModemInit,
  kModemToneDial,
  kModemPulseDial,
  kModemAnswer,
  kModemHangUp,
  kModemSpeed,
};

// Of all the strings with the tabs between them. SetModemOptions refuses more: half a command is worse than none.
inline constexpr size_t kLongestModemOptions = PW_MODEM_OPTIONS_SIZE - 2;

// Empty when the options have no such string. A copy, because a handler may replace the options during a command.
std::string GetModemString(const CommModemState& modem, int index);
