// Selecting with the mouse, and the clipboard. Points are in client coordinates.
#pragma once

#include <windows.h>

#include "terminal/view/terminal_screen.h"

void TermStartSelection(TerminalScreen& terminal, POINT point, bool extend);
// Scrolls by one step when the point is outside the window.
void TermDragSelection(TerminalScreen& terminal, POINT point);

bool TermCopySelection(const TerminalScreen& terminal);
