// Which part of the text the window shows, and how large the window is.
#pragma once

#include <windows.h>

#include "terminal/view/terminal_screen.h"

// Measures the view, keeps it within the text and sets both bars.
void TermUpdateScrollBars(TerminalScreen& terminal);
void TermHideScrollBars(const TerminalScreen& terminal);

void TermScrollTo(TerminalScreen& terminal, int column, int row);
// A scroll bar's SB_ request; the position belongs to SB_THUMBPOSITION.
void TermVScroll(TerminalScreen& terminal, int request, int position = 0);
void TermHScroll(TerminalScreen& terminal, int request, int position = 0);

enum class ScrollReason { kTextPrinted, kKeyPressed, kReturnToBottom };
// Brings the cursor into view, as far as the AutoScroll mode says so.
void TermAutoScroll(TerminalScreen& terminal, ScrollReason reason);

// Nothing happens when the reference, which is otherwise the terminal's own window, has the right size already.
void TermAutoSize(const TerminalScreen& terminal, HWND reference = nullptr);
void TermRestoreWindowSize(const TerminalScreen& terminal);
void TermShrinkToIcon(const TerminalScreen& terminal);
