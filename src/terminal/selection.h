// The selection, and the screen as text.
#pragma once

#include <string_view>

#include "terminal/screen_model.h"

inline constexpr std::string_view kRowEnd = "\r\n";

// From the first corner, which becomes the anchor, to the second. Each is moved to the nearest cell that exists.
void TermSelect(ScreenModel& screen, int fromRow, int fromColumn, int toRow, int toColumn);
void TermClearSelection(ScreenModel& screen);
// Follows rows into the scroll-back, as far as that reaches.
void TermShiftSelection(ScreenModel& screen, int rows);
// Follows the rows after `first` up to `last` as they scroll up by one, onto `first`, whose own row leaves.
void TermScrollSelection(ScreenModel& screen, int first, int last);
bool TermIsSelected(const ScreenModel& screen, int row, int column);

// A position is row * cColumns + column. The setters return 0, or -1 for a position that is not on the screen.
int TermSelectionStart(const ScreenModel& screen);
int TermSelectionLength(const ScreenModel& screen);
int TermSetSelectionStart(ScreenModel& screen, int position);
int TermSetSelectionLength(ScreenModel& screen, int length);
inline bool HasSelection(const ScreenModel& screen) { return TermSelectionLength(screen) != 0; }

// Each writes as many whole rows as fit, without their trailing blanks, and a terminator, and returns the length.
// Without a buffer that is the length of the whole text.
int TermSelectionText(const ScreenModel& screen, char* buffer, int size);
int TermContents(const ScreenModel& screen, char* buffer, int size);
int TermScrollContents(const ScreenModel& screen, char* buffer, int size);
