#pragma once

#include <windows.h>

#include <optional>

#include "terminal/view/terminal_screen.h"

// Size, focus, font, painting, scroll bars and mouse. Nothing for any other message.
std::optional<LRESULT> OnViewMessage(TerminalScreen& terminal, UINT message, WPARAM wParam, LPARAM lParam);
