// The character screen and its scroll-back. Nothing in this folder knows Windows; view/ does.
#pragma once

#include <array>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

// A host may store any number in these settings, so the fields are plain integers.
enum TerminalEmulation { kEmulationNone, kEmulationTty, kEmulationAnsi, kEmulationVt52, kEmulationVt100 };
enum TerminalCaptureMode { kCaptureStandard, kCaptureBinary, kCaptureVisible };
enum TerminalEndOfLine { kEndOfLineNextLine, kEndOfLineDoNothing, kEndOfLineWrapLine, kEndOfLineWrapScreen };
enum TerminalBackSpace { kBackSpaceDestructive, kBackSpaceNonDestructive };

inline constexpr int kAllRows = -1;

// Rows count from 0 at the top of the screen; row -1 is the newest of the scroll-back. An attribute is
// background * 16 + foreground.
struct ScreenModel {
  ScreenModel() { std::iota(abTranslate.begin(), abTranslate.end(), 0); }
  ScreenModel(const ScreenModel&) = delete;
  ScreenModel& operator=(const ScreenModel&) = delete;

  bool HasPlanes() const { return !lpScreenChars.empty(); }
  bool IsCursorOnScreen() const { return nCursorRow < cRows && nCursorColumn < cColumns; }
  int CellAt(int row, int column) const { return row * cColumns + column; }
  int CursorCell() const { return CellAt(nCursorRow, nCursorColumn); }

  // Empty for a row that does not exist.
  std::string_view RowChars(int row) const { return RowOf(lpScreenChars, lpScrollChars, row); }
  std::string_view RowAttrs(int row) const { return RowOf(lpScreenAttrs, lpScrollAttrs, row); }
  std::string_view TrimmedRow(int row) const;

  // What the model asks of the window that shows it. A host that has subclassed the window can do anything to the
  // terminal inside these, so nothing that points into the planes is kept across them.
  virtual void PostRepaint() = 0;
  virtual void FlushDirtyRows() = 0;
  virtual void PaintRows(int first, int count) = 0;
  virtual void Redraw() = 0;
  // All rows from `first` on have moved by `distance`, downward when it is positive.
  virtual void OnRowsMoved(int first, int distance) = 0;
  virtual void OnSizeChanged() = 0;

  // What it asks of the comm object. These never lead back to the terminal.
  virtual void WriteCapture(std::string_view bytes) = 0;
  virtual void Trace(const std::string& line) = 0;
  virtual void SetLocalEcho(bool on) = 0;
  virtual void OnPlanesAllocated() = 0;

  int cColumns = 80;
  int cRows = 25;
  int nCursorColumn = 0;  // one past the last after printing there in an unknown end-of-line mode
  int nCursorRow = 0;
  int nSavedColumn = 0;
  int nSavedRow = 0;
  int nSavedAttribute = 7;
  int nAttribute = 0x1F;
  bool fReverse = false;
  bool fPendingWrap = false;
  std::string lpScreenChars;  // row after row, as hosts read it; empty while there are no planes
  std::string lpScreenAttrs;
  int nEmulation = kEmulationNone;
  int nCaptureMode = kCaptureStandard;
  std::string lpScrollChars;  // a ring of rows, so that a line costs the same however many are kept
  std::string lpScrollAttrs;
  int nOldestScrollRow = 0;
  int cScrollRows = 0;
  int cMostScrollCells = 0;  // not 0: a new width keeps only as many of the rows as fit these cells
  char szEscape[20] = "";
  int cEscape = 0;
  bool fEscapeTooLong = false;
  int nSelStartRow = 0;
  int nSelStartColumn = 0;
  int nSelEndRow = 0;  // the selection ends before this cell
  int nSelEndColumn = 0;
  int nAnchorRow = 0;
  int nAnchorColumn = 0;
  int nBackSpace = kBackSpaceNonDestructive;
  bool fLineDrawing = false;
  int nDirtyFirst = 0;
  int nDirtyEnd = 0;
  bool fRepaintPosted = false;
  bool fNumericKeypad = true;
  int nRegionTop = 0;  // both inclusive; both 0 is no region
  int nRegionBottom = 0;
  int nEndOfLineMode = kEndOfLineNextLine;
  std::array<unsigned char, 256> abTranslate{};
  // Sending can run the host's handlers, so these wait until the bytes that asked for them are all interpreted.
  std::vector<std::string> replies;

 protected:
  ~ScreenModel() = default;

 private:
  std::string_view RowOf(std::string_view screen, std::string_view scrollBack, int row) const;
};

// False, with only the selection changed, for a size that is invalid or finds no memory. Without an emulation it frees
// the planes. A new width keeps the newest scroll-back rows, as many as cMostScrollCells allows.
bool TermResize(ScreenModel& screen, int columns, int rows);
// Empties the scroll-back unless the count stays the same. 0, or -1 with nothing changed.
int TermSetScrollRows(ScreenModel& screen, int rows);
void TermFreePlanes(ScreenModel& screen);

void MarkRowDirty(ScreenModel& screen, int row);
// To the nearest cell of the screen. A row that the cursor leaves is painted again with the rows that changed.
void MoveCursor(ScreenModel& screen, int row, int column);
void SaveCursor(ScreenModel& screen);
void RestoreCursor(ScreenModel& screen);

// Blanks in the current attribute, from one screen cell up to but not including another.
void EraseCells(ScreenModel& screen, int first, int end);
void EraseToEndOfRow(ScreenModel& screen);
void EraseToEndOfScreen(ScreenModel& screen);
// Keeps the screen in the scroll-back, blanks it and homes the cursor.
void ClearScreen(ScreenModel& screen);

void LineFeed(ScreenModel& screen);
// These move the scroll region, or without one the whole screen, by one row.
void TermScrollUp(ScreenModel& screen);
void TermReverseIndex(ScreenModel& screen);
// Copies the top rows of the screen, and returns how many the scroll-back kept. The selection stays where it is.
int PushScrollBack(ScreenModel& screen, int count);
// Writes the top rows to the capture file, if that records what was visible.
void CaptureScreenRows(ScreenModel& screen, int count);
