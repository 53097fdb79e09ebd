/*
 * Executes one complete control sequence on the screen model. AnsiExecute chooses the command by
 * the last byte, and EscapeParam reads the numbers from the same text whenever a command asks for
 * them, so no parsed state is kept between calls. Positions arrive counted from 1 and are turned
 * into the model's rows and columns from 0 here. Answers to the far end are not sent but queued in
 * screen.replies.
 */
#include "terminal/ansi_commands.h"

#include <algorithm>

#include "platform/format.h"

namespace {

// More than any screen has rows or columns.
constexpr int kLargestParameter = 1'000'000;
// ParseDecimal reads no sign and so never returns a negative number, which lets -1 tell an absent
// parameter from a 0.
constexpr int kMissing = -1;
constexpr int kNarrowColumns = 80;
constexpr int kWideColumns = 132;

// Masks for an attribute such as 0x1F: 0x07 takes the foreground colour, 0x08 its brightness and
// 0x70 the background colour.
constexpr int kBright = 0x08;
constexpr int kForegroundColour = 0x07;
constexpr int kBackgroundColour = 0x70;
// ANSI counts red, green, blue from the lowest bit; the PC counts blue, green, red.
constexpr int kPcColours[] = {0, 4, 2, 6, 1, 5, 3, 7};

bool StartsWithDigit(std::string_view text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// The cap is applied after each digit, so the value is at most 1,000,000 before the next
// multiplication and a long run of digits cannot overflow an int.
int ParseDecimal(std::string_view text) {
  int value = 0;
  for (; StartsWithDigit(text); text.remove_prefix(1)) value = std::min(value * 10 + text[0] - '0', kLargestParameter);
  return value;
}

// Skips one byte for kCsi and two for ESC [. The sequence must not be empty; the minimum keeps
// substr from throwing when there is only an ESC.
std::string_view AfterIntroducer(std::string_view sequence) {
  return sequence.substr(std::min<size_t>(sequence[0] == kCsi ? 1 : 2, sequence.size()));
}

// Parameters count from 0, and an empty one gives the fallback. In "5;;7H" index 0 is 5, index 1
// starts at a semicolon and falls back, and index 2 is 7.
int EscapeParam(std::string_view sequence, int index, int fallback) {
  std::string_view rest = AfterIntroducer(sequence);
  if (rest.starts_with('?')) rest.remove_prefix(1);
  for (; index > 0; --index) {
    const size_t separator = rest.find(';');
    if (separator == std::string_view::npos) return fallback;
    rest.remove_prefix(separator + 1);
  }
  return StartsWithDigit(rest) ? ParseDecimal(rest) : fallback;
}

// A position beyond the last row or column leaves the cursor where it is, instead of going to the
// edge. At the low end MoveCursor clamps, so a row of 0 becomes -1 and then the top row.
void PositionCursor(ScreenModel& screen, int row, int column) {
  screen.fPendingWrap = false;
  if (row <= screen.cRows && column <= screen.cColumns) MoveCursor(screen, row - 1, column - 1);
}

enum Extent { kUpToCursor = 1, kWhole = 2 };

void EraseInScreen(ScreenModel& screen, int extent) {
  if (extent == kUpToCursor) {
    EraseCells(screen, 0, screen.CursorCell());
    screen.Redraw();
  } else if (extent == kWhole) {
    ClearScreen(screen);
  } else {
    EraseToEndOfScreen(screen);
  }
}

void EraseInLine(ScreenModel& screen, int extent) {
  if (extent == kUpToCursor) {
    EraseCells(screen, screen.CellAt(screen.nCursorRow, 0), screen.CursorCell());
    return;
  }
  if (extent == kWhole) MoveCursor(screen, screen.nCursorRow, 0);
  EraseToEndOfRow(screen);
}

std::string StatusReply(const ScreenModel& screen, int request) {
  enum { kDeviceStatus = 5, kCursorPosition = 6 };
  if (request == kDeviceStatus) return "\x1B[0n";
  // The model counts from 0 and the report from 1: the top left corner is reported as 1;1.
  if (request == kCursorPosition) return Format("\x1B[%d;%dR", screen.nCursorRow + 1, screen.nCursorColumn + 1);
  return kIdentityReply;
}

// The whole text after the introducer is compared, so a list of several modes matches none. Mode
// 12 is set to turn local echo off and reset to turn it on.
void SetMode(ScreenModel& screen, std::string_view mode) {
  if (mode == "12h" || mode == "12l") {
    screen.SetLocalEcho(mode == "12l");
  } else if (mode == "?3h" || mode == "?3l") {
    // The region goes first, because its rows were chosen for the page of the old width. It is
    // gone even when the resize fails.
    screen.nRegionTop = screen.nRegionBottom = 0;
    TermResize(screen, mode == "?3h" ? kWideColumns : kNarrowColumns, screen.cRows);
  }
}

void ApplyRendition(ScreenModel& screen, int value) {
  enum { kPlain = 0, kBold = 1, kUnderline = 4, kReverse = 7, kConceal = 8 };
  enum { kNotBold = 22, kNotUnderline = 24, kNotReverse = 27, kFirstForeground = 30, kFirstBackground = 40 };
  int& attribute = screen.nAttribute;
  if (value == kBold || value == kUnderline) attribute |= kBright;
  if (value == kPlain || value == kNotBold || value == kNotUnderline) attribute &= ~kBright;
  // Reverse is only a flag. The colours in the attribute stay unswapped, so a later colour command
  // still changes the right half.
  if (value == kPlain || value == kReverse || value == kNotReverse) screen.fReverse = value == kReverse;
  if (value == kConceal) attribute &= ~0x0F | attribute >> 4;
  if (value >= kFirstForeground && value < kFirstForeground + 8) {
    // Only the three colour bits are replaced, so brightness survives: 31 turns 0x1F into 0x1C.
    attribute = (attribute & ~kForegroundColour) | kPcColours[value - kFirstForeground];
  }
  if (value >= kFirstBackground && value < kFirstBackground + 8) {
    attribute = (attribute & ~kBackgroundColour) | kPcColours[value - kFirstBackground] << 4;
  }
}

// A sequence without numbers counts as 0. Otherwise the values apply from left to right, each on
// the result of the one before: 1;31 turns 0x17 into 0x1F and then 0x1C.
void SetAttributes(ScreenModel& screen, std::string_view sequence) {
  if (EscapeParam(sequence, 0, kMissing) == kMissing) ApplyRendition(screen, 0);
  for (int index = 0, value; (value = EscapeParam(sequence, index, kMissing)) != kMissing; ++index) {
    ApplyRendition(screen, value);
  }
}

void SetScrollRegion(ScreenModel& screen, int top, int bottom) {
  if (top == 0 || bottom == 0) {
    screen.nRegionTop = screen.nRegionBottom = 0;
  } else if (top <= bottom && bottom <= screen.cRows) {
    screen.nRegionTop = top - 1;
    screen.nRegionBottom = bottom - 1;
    // `bottom` still counts from 1 here, so as a row from 0 it is the first one below the region.
    if (screen.nCursorRow < top - 1 || screen.nCursorRow >= bottom) MoveCursor(screen, top - 1, 0);
  }
}

}  // namespace

void AnsiExecute(ScreenModel& screen, std::string_view sequence) {
  // The cursor can stand one past the last column, where CursorCell would name the first cell of
  // the next row.
  if (!screen.IsCursorOnScreen()) return;
  const auto parameter = [&](int index, int fallback) { return EscapeParam(sequence, index, fallback); };
  const int row = screen.nCursorRow;
  const int column = screen.nCursorColumn;
  // This need not be a letter: a control character closes a sequence early, so ESC [ 5 followed by
  // a carriage return arrives here with '5' as its last byte and is only traced.
  switch (sequence.back()) {
    case 'A':
      return MoveCursor(screen, row - parameter(0, 1), column);
    case 'B':
      return MoveCursor(screen, row + parameter(0, 1), column);
    case 'C':
      return MoveCursor(screen, row, column + parameter(0, 1));
    case 'D':
      return MoveCursor(screen, row, column - parameter(0, 1));
    case 'H':
    case 'f':
      return PositionCursor(screen, parameter(0, 1), parameter(1, 1));
    case 'J':
      return EraseInScreen(screen, parameter(0, 0));
    case 'K':
      return EraseInLine(screen, parameter(0, 0));
    case 's':
    case 'S':
      return SaveCursor(screen);
    case 'u':
    case 'U':
      return RestoreCursor(screen);
    case 'c':
      if (parameter(0, 0) == 0) screen.replies.emplace_back(kIdentityReply);
      return;
    case 'n':
      return screen.replies.push_back(StatusReply(screen, parameter(0, 0)));
    case 'h':
    case 'l':
      return SetMode(screen, AfterIntroducer(sequence));
    case 'm':
      return SetAttributes(screen, sequence);
    case 'r':
      return SetScrollRegion(screen, parameter(0, 0), parameter(1, 0));
    case '@':
    case 'P':
    case 'X':
      return;
    default:
      screen.Trace(Format("Unhandled character: %c\r\n", sequence.back()));
  }
}
