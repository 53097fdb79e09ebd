// The terminal's exports.
#include <algorithm>
#include <functional>

#include "core/events.h"
#include "core/terminal_link.h"
#include "platform/format.h"
#include "terminal/selection.h"
#include "terminal/view/mouse_selection.h"
#include "terminal/view/painting.h"
#include "terminal/view/scrolling.h"

namespace {

// Applies a function of the terminal to the arguments, or reads a field.
template <class Operation, class... Arguments>
auto WithTerminal(HWND window, Operation operation, Arguments... arguments) noexcept {
  // std::invoke accepts free functions, lambdas and member pointers alike, so getters and setters
  // share this one path. The lambda's deduced return type drops references, so a field comes back
  // as a copy and not as a reference into the record.
  return WithRecord(window, [&](tagCOMCTL& comm) { return std::invoke(operation, comm.terminal, arguments...); });
}

// Writes the field and nothing more: no range check, redraw or resize. A setter whose field needs
// a follow-up makes it in a second call, as SetAutoScroll and SetAutoSize do.
void Store(HWND window, int TerminalScreen::*field, int value) {
  WithTerminal(window, [&](TerminalScreen& terminal) { terminal.*field = value; });
}

// Takes the field and its limit as member pointers, so rows and columns share one check. With
// cRows at 24, values 0 to 23 are stored, while -1 and 24 leave the cursor where it was. The caret
// is updated in either case.
void SetCursorField(TerminalScreen& terminal, int TerminalScreen::*field, int TerminalScreen::*limit, int value) {
  if (value >= 0 && value < terminal.*limit) {
    terminal.*field = value;
    // A pending wrap belongs to the old position; left set, it would be carried over to the new
    // one.
    terminal.fPendingWrap = false;
  }
  TermUpdateCaret(terminal);
}

}  // namespace

int WINAPI GetEmulation(HWND window) { return WithTerminal(window, &TerminalScreen::nEmulation); }

int WINAPI GetColumns(HWND window) { return WithTerminal(window, &TerminalScreen::cColumns); }

int WINAPI GetRows(HWND window) { return WithTerminal(window, &TerminalScreen::cRows); }

int WINAPI GetScrollRows(HWND window) { return WithTerminal(window, &TerminalScreen::cScrollRows); }

int WINAPI GetColor(HWND window) { return WithTerminal(window, &TerminalScreen::nAttribute); }

int WINAPI GetCursorRow(HWND window) { return WithTerminal(window, &TerminalScreen::nCursorRow); }

int WINAPI GetCursorColumn(HWND window) { return WithTerminal(window, &TerminalScreen::nCursorColumn); }

int WINAPI GetBackspace(HWND window) { return WithTerminal(window, &TerminalScreen::nBackSpace); }

int WINAPI GetEndOfLineMode(HWND window) { return WithTerminal(window, &TerminalScreen::nEndOfLineMode); }

int WINAPI GetColorFilter(HWND window) { return WithTerminal(window, &TerminalScreen::nColorFilter); }

int WINAPI GetAutoScroll(HWND window) { return WithTerminal(window, &TerminalScreen::nAutoScroll); }

int WINAPI GetAutoSize(HWND window) { return WithTerminal(window, &TerminalScreen::nAutoSize); }

int WINAPI GetCaptureMode(HWND window) { return WithTerminal(window, &TerminalScreen::nCaptureMode); }

void WINAPI SetColor(HWND window, int attribute) { Store(window, &TerminalScreen::nAttribute, attribute); }

void WINAPI SetBackspace(HWND window, int mode) { Store(window, &TerminalScreen::nBackSpace, mode); }

void WINAPI SetEndOfLineMode(HWND window, int mode) { Store(window, &TerminalScreen::nEndOfLineMode, mode); }

void WINAPI SetEmulation(HWND window, int emulation) { WithTerminal(window, TermSetEmulation, emulation); }

// TermResize takes both dimensions, so the present row count is passed back unchanged. GetRows is
// an argument and has finished its own access to the record before the resize begins.
void WINAPI SetColumns(HWND window, int columns) { WithTerminal(window, TermResize, columns, GetRows(window)); }

void WINAPI SetRows(HWND window, int rows) { WithTerminal(window, TermResize, GetColumns(window), rows); }

int WINAPI SetScrollRows(HWND window, int rows) { return WithTerminal(window, TermSetScrollRows, rows); }

void WINAPI SetCursorRow(HWND window, int row) {
  WithTerminal(window, SetCursorField, &TerminalScreen::nCursorRow, &TerminalScreen::cRows, row);
}

void WINAPI SetCursorColumn(HWND window, int column) {
  WithTerminal(window, SetCursorField, &TerminalScreen::nCursorColumn, &TerminalScreen::cColumns, column);
}

// A null table changes nothing. Otherwise the host must supply as many bytes as abTranslate holds,
// since no length is passed.
void WINAPI SetTranslationTable(HWND window, const unsigned char* table) {
  WithTerminal(window, [&](TerminalScreen& terminal) {
    if (table) std::copy_n(table, terminal.abTranslate.size(), terminal.abTranslate.begin());
  });
}

// Writes the whole table, so the host's buffer needs room for all of abTranslate. A null buffer is
// ignored.
void WINAPI GetTranslationTable(HWND window, unsigned char* table) {
  WithTerminal(window, [&](TerminalScreen& terminal) {
    if (table) std::ranges::copy(terminal.abTranslate, table);
  });
}

// These two work on a copy: the text may be the screen's own, from GetTextAt.
void WINAPI TerminalPrintString(HWND window, const char* text) {
  // Goes by the record and not the terminal alone, so that TerminalWrite can drop text once the
  // record is no longer alive.
  WithRecord(window, [&](tagCOMCTL& comm) { TerminalWrite(comm, std::string(TextOf(text))); });
}

void WINAPI SetContents(HWND window, const char* text, int length) {
  WithTerminal(window,
               [&](TerminalScreen& terminal) { TermSetContents(terminal, std::string(BytesOf(text, length))); });
}

// Returns a pointer into the row itself, not a copy, so it is good only until the terminal changes
// that row. A negative row or column, or a column at or past the end of the row, gives an empty
// string: in a row of 80 characters, column 79 is the last that points into the text.
const char* WINAPI GetTextAt(HWND window, int column, int row) {
  return WithRecordOr(window, static_cast<const char*>(""), [&](tagCOMCTL& comm) {
    const std::string_view text = comm.terminal.RowChars(row);
    return row >= 0 && column >= 0 && column < std::ssize(text) ? &text[column] : "";
  });
}

// The unnamed column parameters are ignored: the request to TermPaintRows names rows only.
int WINAPI PaintCommWindow(HWND window, HDC dc, int, int firstRow, int, int rowCount) {
  return WithTerminal(window, [&](TerminalScreen& terminal) {
    TermPaintRows(terminal, dc, firstRow, rowCount);
    return 1;
  });
}

void WINAPI SetColorFilter(HWND window, int filter) {
  WithTerminal(window, [&](TerminalScreen& terminal) {
    // std::exchange stores the new filter and hands back the old one, so setting the same value
    // again costs no redraw.
    if (std::exchange(terminal.nColorFilter, filter) != filter) terminal.Redraw();
  });
}

void WINAPI SetAutoScroll(HWND window, int mode) {
  Store(window, &TerminalScreen::nAutoScroll, mode);
  // Comes after the store, so that TermAutoScroll finds the new mode. The reason given is the one
  // for printed text, although nothing has been printed here.
  WithTerminal(window, TermAutoScroll, ScrollReason::kTextPrinted);
}

void WINAPI SetAutoSize(HWND window, int mode, HWND reference) {
  Store(window, &TerminalScreen::nAutoSize, mode);
  // The mode is stored before the sizing that depends on it. The reference window is handed on for
  // this one call and is not stored here.
  WithTerminal(window, TermAutoSize, reference);
}

// The handle and the bar kind must change together: SB_CTL goes with the handle of a scroll bar
// control, SB_VERT with the window that carries a standard bar. A null scrollBar therefore selects
// the window's own bar. The last parameter is ignored.
void WINAPI SetVScrollBar(HWND window, HWND scrollBar, int) {
  WithTerminal(window, [&](TerminalScreen& terminal) {
    terminal.hwndVScroll = scrollBar ? scrollBar : window;
    terminal.nVScrollBar = scrollBar ? SB_CTL : SB_VERT;
  });
}

// The same pairing as in SetVScrollBar, with SB_HORZ for the window's own bar.
void WINAPI SetHScrollBar(HWND window, HWND scrollBar, int) {
  WithTerminal(window, [&](TerminalScreen& terminal) {
    terminal.hwndHScroll = scrollBar ? scrollBar : window;
    terminal.nHScrollBar = scrollBar ? SB_CTL : SB_HORZ;
  });
}

int WINAPI GetSelectionStart(HWND window) { return WithTerminal(window, TermSelectionStart); }

void WINAPI SetSelectionStart(HWND window, int position) { WithTerminal(window, TermSetSelectionStart, position); }

int WINAPI GetSelectionLength(HWND window) { return WithTerminal(window, TermSelectionLength); }

void WINAPI SetSelectionLength(HWND window, int length) { WithTerminal(window, TermSetSelectionLength, length); }

int WINAPI GetSelectionText(HWND window, char* buffer, int size) {
  return WithTerminal(window, TermSelectionText, buffer, size);
}

int WINAPI CopySelectionToClipboard(HWND window) { return WithTerminal(window, TermCopySelection); }

int WINAPI GetContents(HWND window, char* buffer, int size) { return WithTerminal(window, TermContents, buffer, size); }

// Asks GetContents with no buffer and a size of 0. A host that measures and then copies makes two
// separate calls, so the text may have changed in between.
int WINAPI GetContentsLength(HWND window) { return GetContents(window, nullptr, 0); }

int WINAPI GetScrollContents(HWND window, char* buffer, int size) {
  return WithTerminal(window, TermScrollContents, buffer, size);
}

// Measures in the same way as GetContentsLength, and the same gap lies between measuring and
// copying.
int WINAPI GetScrollContentsLength(HWND window) { return GetScrollContents(window, nullptr, 0); }

int WINAPI SetCaptureFilename(HWND window, const char* name) { return WithTerminal(window, TermSetCaptureFile, name); }

void WINAPI SetCaptureMode(HWND window, int mode) {
  Store(window, &TerminalScreen::nCaptureMode, mode);
  // Runs after the mode is stored, and takes the whole record because StartCommNotify works on the
  // comm object and not on its terminal.
  WithRecord(window, StartCommNotify);
}
