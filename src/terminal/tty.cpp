// Text and control characters.
#include <algorithm>

#include "terminal/interpreters.h"

namespace {

constexpr int kTabWidth = 8;
constexpr unsigned char kShiftOut = 14;
constexpr unsigned char kShiftIn = 15;

// The VT100's line-drawing letters, and the same in code page 437.
constexpr std::string_view kLineLetters = "ajklmnqtuvwxyz";
constexpr unsigned char kLineGlyphs[] = {177, 217, 191, 218, 192, 197, 196, 195, 180, 193, 194, 179, '<', '>'};

unsigned char LineGlyphOf(unsigned char byte) {
  const size_t index = kLineLetters.find(static_cast<char>(byte));
  return index == std::string_view::npos ? byte : kLineGlyphs[index];
}

void Wrap(ScreenModel& screen) {
  const bool isLastRow = screen.nCursorRow + 1 >= screen.cRows;
  MoveCursor(screen, screen.nCursorRow + 1, 0);
  if (isLastRow) TermScrollUp(screen);
}

void PassEndOfLine(ScreenModel& screen) {
  const int row = screen.nCursorRow;
  const bool isLastRow = row + 1 >= screen.cRows;
  switch (screen.nEndOfLineMode) {
    case kEndOfLineNextLine:
    case kEndOfLineDoNothing:
      MoveCursor(screen, row, screen.cColumns - 1);
      screen.fPendingWrap = screen.nEndOfLineMode == kEndOfLineNextLine;
      break;
    case kEndOfLineWrapLine:
      MoveCursor(screen, isLastRow ? 0 : row, 0);
      break;
    case kEndOfLineWrapScreen:
      MoveCursor(screen, isLastRow ? 0 : row + 1, 0);
      break;
  }
}

void Print(ScreenModel& screen, unsigned char byte) {
  const unsigned char glyph = screen.abTranslate[screen.fLineDrawing ? LineGlyphOf(byte) : byte];
  if (glyph == '\0' || glyph == '\a') return;
  if (screen.fPendingWrap) Wrap(screen);
  if (screen.HasPlanes() && screen.IsCursorOnScreen()) {
    const int attribute = screen.nAttribute & 0xFF;
    screen.lpScreenChars[screen.CursorCell()] = static_cast<char>(glyph);
    screen.lpScreenAttrs[screen.CursorCell()] =
        static_cast<char>(screen.fReverse ? attribute << 4 | attribute >> 4 : attribute);
    ++screen.nCursorColumn;
    MarkRowDirty(screen, screen.nCursorRow);
  }
  if (screen.nCursorColumn >= screen.cColumns) PassEndOfLine(screen);
}

void BackSpace(ScreenModel& screen) {
  MoveCursor(screen, screen.nCursorRow, screen.nCursorColumn - 1);
  if (screen.nBackSpace != kBackSpaceDestructive) return;
  screen.lpScreenChars[screen.CursorCell()] = ' ';
  MarkRowDirty(screen, screen.nCursorRow);
}

void Interpret(ScreenModel& screen, unsigned char byte) {
  switch (byte) {
    case '\a':
      break;
    case '\b':
      BackSpace(screen);
      break;
    case '\t':
      MoveCursor(screen, screen.nCursorRow, (screen.nCursorColumn / kTabWidth + 1) * kTabWidth);
      break;
    case '\n':
      LineFeed(screen);
      break;
    case '\f':
      ClearScreen(screen);
      break;
    case '\r':
      MoveCursor(screen, screen.nCursorRow, 0);
      break;
    case kShiftOut:
      if (screen.nEmulation == kEmulationVt100) screen.fLineDrawing = true;
      break;
    case kShiftIn:
      screen.fLineDrawing = false;
      break;
    default:
      Print(screen, byte);
  }
}

}  // namespace

void TtyWrite(ScreenModel& screen, std::string_view bytes) {
  if (bytes.empty() || !screen.HasPlanes()) return;
  if (screen.nCaptureMode == kCaptureStandard) screen.WriteCapture(bytes);
  for (const char byte : bytes) {
    if (!screen.HasPlanes()) return;
    Interpret(screen, static_cast<unsigned char>(byte));
  }
}
