// The rows as pixels, and the caret.
#pragma once

#include <windows.h>

#include <string_view>

#include "terminal/view/terminal_screen.h"

// Paints those of the rows that are in view, where the window shows them.
void TermPaintRows(TerminalScreen& terminal, HDC dc, int first, int count);
// WM_PAINT, which may bring a device context of its own.
void OnCommPaint(TerminalScreen& terminal, HDC dc);
void OnCommRepaint(TerminalScreen& terminal);

// Stops at the size of the largest window; a deep scroll-back would overflow.
int PixelsOf(int cells, int cellSize);
// The part of the client area that shows the rows from `first` up to but not including `end`.
RECT BandOfRows(const TerminalScreen& terminal, int first, int end);
SIZE ClientSize(HWND window);
SIZE WindowSize(HWND window);
int TextWidth(const TerminalScreen& terminal, HDC dc, std::string_view text);

void TermMeasureFont(TerminalScreen& terminal);
void TermCreateCaret(TerminalScreen& terminal);
void TermDestroyCaret(TerminalScreen& terminal);
void TermUpdateCaret(const TerminalScreen& terminal);
