// The line settings: as a text, and as the state of the device.
#pragma once

#include <string>
#include <string_view>

#include "core/comm_record.h"

// Stores and applies the settings. Returns 0, or PW_INVALID_SETTINGS with nothing changed.
int ParseSettings(tagCOMCTL& comm, std::string_view text);
std::string FormatSettings(const CommLineSettings& line);

// False when the port is closed or the device refuses.
bool ApplyCommState(tagCOMCTL& comm, bool useBaudRate = true);
