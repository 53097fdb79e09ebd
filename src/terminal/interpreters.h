// From bytes to the screen. Each does nothing while there are no planes.
#pragma once

#include <string_view>

#include "terminal/screen_model.h"

// Captures the bytes and hands them to the interpreter of the current emulation.
void InterpretBytes(ScreenModel& screen, std::string_view bytes);

// Text and control characters. The others use it for all that lies between their sequences.
void TtyWrite(ScreenModel& screen, std::string_view bytes);
void AnsiWrite(ScreenModel& screen, std::string_view bytes);
void Vt52Escape(ScreenModel& screen, std::string_view bytes);
void Vt100Escape(ScreenModel& screen, std::string_view bytes);
