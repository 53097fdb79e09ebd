// Finding the escape sequences, which may be split anywhere, and the VT52's and VT100's own commands.
#include "terminal/interpreters.h"

#include <algorithm>
#include <utility>

#include "platform/format.h"
#include "terminal/ansi_commands.h"

namespace {

constexpr size_t kNotFound = std::string_view::npos;
// The bytes that end a control sequence. In the ANSI emulation the search starts right after the
// ESC, so '[' must stay out of this list, or each sequence would end there.
constexpr std::string_view kFinals = "ABCDEFGHIJKLMPSUXYZ<=>@fmncqsrulh";
constexpr int kLongestSequence = sizeof ScreenModel::szEscape - 1;

// Here the byte 0x9B is no introducer but part of the text that goes to TtyWrite.
size_t FindEscape(std::string_view bytes) { return bytes.find(kEsc); }

size_t FindEscOrCsi(std::string_view bytes) { return bytes.find_first_of("\x1B\x9B"); }

// How many of the bytes complete a control sequence. A final belongs to it; a control character does not.
size_t FindSequenceEnd(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Returning i and not i + 1 leaves the control character in the input, where Interpret passes
    // it on as text once the sequence is closed. Without the cast, bytes from 0x80 up would be
    // negative where char is signed, and would pass for control characters.
    if (static_cast<unsigned char>(bytes[i]) < ' ') return i;
    if (kFinals.find(bytes[i]) != kNotFound) return i + 1;
  }
  return kNotFound;
}

// Moves up to `count` bytes into the open sequence.
void Collect(ScreenModel& screen, std::string_view& bytes, size_t count) {
  // A count of kNotFound is the largest size_t, so this takes all that is left. Bytes that find no
  // room are dropped but still removed from the input, which keeps the search for the end in step.
  count = std::min(count, bytes.size());
  const size_t room = kLongestSequence - screen.cEscape;
  if (count > room) screen.fEscapeTooLong = true;
  screen.cEscape += static_cast<int>(bytes.copy(screen.szEscape + screen.cEscape, std::min(count, room)));
  bytes.remove_prefix(count);
}

// False when the bytes run out first. Another emulation may have left more than `length`.
bool CollectUpTo(ScreenModel& screen, std::string_view& bytes, int length) {
  // Without the lower limit of 0, a sequence already longer than `length` would give a negative
  // number, which becomes a huge size_t.
  Collect(screen, bytes, std::max(length - screen.cEscape, 0));
  return screen.cEscape >= length;
}

// A sequence is closed before it is executed, because its command may lead to another write.
std::string CloseSequence(ScreenModel& screen) {
  screen.fEscapeTooLong = false;
  // The result is a copy, so szEscape can take a new sequence while this one is executed. A
  // cEscape of 0 is what tells Interpret that no sequence is open.
  return {screen.szEscape, static_cast<size_t>(std::exchange(screen.cEscape, 0))};
}

void ContinueControlSequence(ScreenModel& screen, std::string_view& bytes) {
  const size_t end = FindSequenceEnd(bytes);
  Collect(screen, bytes, end);
  if (end == kNotFound) return;
  // Read before CloseSequence clears it. An overlong sequence is taken up to its end and then
  // dropped, since its stored part could read as another command.
  const bool isTooLong = screen.fEscapeTooLong;
  const std::string sequence = CloseSequence(screen);
  if (!isTooLong) AnsiExecute(screen, sequence);
}

void ExecuteVt52(ScreenModel& screen, std::string_view sequence) {
  // A coordinate is sent as a character 32 above its value: '%' is 37 and means 5. Bytes from 0x80
  // up become negative, and MoveCursor then clamps them to 0.
  const auto address = [&](int index) { return static_cast<signed char>(sequence[index]) - ' '; };
  const int row = screen.nCursorRow;
  const int column = screen.nCursorColumn;
  switch (sequence[1]) {
    case 'A':
    case 'I':
      return MoveCursor(screen, row - 1, column);
    case 'B':
      return MoveCursor(screen, row + 1, column);
    case 'C':
      return MoveCursor(screen, row, column + 1);
    case 'D':
      return MoveCursor(screen, row, column - 1);
    case 'H':
      return MoveCursor(screen, 0, 0);
    case 'J':
      return EraseToEndOfScreen(screen);
    case 'K':
      return EraseToEndOfRow(screen);
    case 'Y':
      return MoveCursor(screen, address(2), address(3));
    case 'Z':
      return screen.replies.push_back(kIdentityReply);
  }
}

void ContinueVt52(ScreenModel& screen, std::string_view& bytes) {
  if (!CollectUpTo(screen, bytes, 2)) return;
  // ESC Y needs a row and a column byte after it. If they have not arrived, the sequence stays
  // open, and the next write comes back here with the first two bytes already in place.
  if (screen.szEscape[1] == 'Y' && !CollectUpTo(screen, bytes, 4)) return;
  ExecuteVt52(screen, CloseSequence(screen));
}

void ExecuteVt100(ScreenModel& screen, std::string_view sequence) {
  switch (sequence[1]) {
    case '(':
      // ContinueVt100 has collected a third byte for '(', so the index is in range.
      screen.fLineDrawing = sequence[2] == '0';
      return;
    case ')':
    case '#':
      return;
    case '7':
      // Unlike the control sequence that ends in s, this also saves the attribute.
      screen.nSavedAttribute = screen.nAttribute;
      return SaveCursor(screen);
    case '8':
      screen.nAttribute = screen.nSavedAttribute;
      return RestoreCursor(screen);
    case '=':
    case '>':
      screen.fNumericKeypad = sequence[1] == '>';
      return;
    case 'D':  // up, where a DEC terminal goes down; hosts rely on it
      return MoveCursor(screen, screen.nCursorRow - 1, 0);
    case 'E':
      return MoveCursor(screen, screen.nCursorRow + 1, 0);
    case 'M':
      return TermReverseIndex(screen);
    default:
      screen.Trace(Format("Unhandled escape character: %c\r\n", sequence[1]));
  }
}

void ContinueVt100(ScreenModel& screen, std::string_view& bytes) {
  // The one-byte introducer is complete by itself, while an ESC has to wait for a second byte to
  // show which kind of sequence it opens.
  if (screen.szEscape[0] == kCsi) return ContinueControlSequence(screen, bytes);
  if (!CollectUpTo(screen, bytes, 2)) return;
  const char command = screen.szEscape[1];
  if (command == '[') return ContinueControlSequence(screen, bytes);
  // The third byte is taken for ')' and '#' too, though they change nothing; left in the input, it
  // would be printed as text.
  if ((command == '(' || command == ')' || command == '#') && !CollectUpTo(screen, bytes, 3)) return;
  ExecuteVt100(screen, CloseSequence(screen));
}

using FindIntroducer = size_t (*)(std::string_view bytes);
// Takes bytes for the open sequence, and executes it once it is complete.
using ContinueSequence = void (*)(ScreenModel& screen, std::string_view& bytes);

// All state between calls is in szEscape and cEscape, so a sequence may go on in a later write.
// For "ab", ESC, "[2J" the first round prints "ab", the second collects the ESC and the third
// continues the sequence. The planes are checked in each round, because a command or the text
// before it may have led to their being freed.
void Interpret(ScreenModel& screen, std::string_view bytes, FindIntroducer find, ContinueSequence continueSequence) {
  while (!bytes.empty() && screen.HasPlanes()) {
    if (screen.cEscape > 0) {
      continueSequence(screen, bytes);
    } else if (const std::string_view text = bytes.substr(0, find(bytes)); !text.empty()) {
      TtyWrite(screen, text);
      bytes.remove_prefix(text.size());
    } else {
      Collect(screen, bytes, 1);
    }
  }
}

}  // namespace

void AnsiWrite(ScreenModel& screen, std::string_view bytes) {
  Interpret(screen, bytes, FindEscape, ContinueControlSequence);
}

void Vt52Escape(ScreenModel& screen, std::string_view bytes) { Interpret(screen, bytes, FindEscape, ContinueVt52); }

void Vt100Escape(ScreenModel& screen, std::string_view bytes) { Interpret(screen, bytes, FindEscOrCsi, ContinueVt100); }

void InterpretBytes(ScreenModel& screen, std::string_view bytes) {
  // The raw bytes are captured, escape sequences included, and also while there are no planes.
  if (screen.nCaptureMode == kCaptureBinary) screen.WriteCapture(bytes);
  switch (screen.nEmulation) {
    case kEmulationTty:
      return TtyWrite(screen, bytes);
    case kEmulationAnsi:
      return AnsiWrite(screen, bytes);
    case kEmulationVt52:
      return Vt52Escape(screen, bytes);
    // Numbers that name no emulation are treated as VT100. kEmulationNone comes here too, and
    // Interpret does nothing once TermResize has freed the planes.
    default:
      return Vt100Escape(screen, bytes);
  }
}
