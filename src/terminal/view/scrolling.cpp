#include "terminal/view/scrolling.h"

#include <algorithm>

#include "terminal/view/painting.h"

namespace {

bool HasCellSize(const TerminalScreen& terminal) { return terminal.cxCell > 0 && terminal.cyCell > 0; }

int LargestTopRow(const TerminalScreen& terminal) { return std::max(terminal.cRows - terminal.cVisibleRows, 0); }

int LargestLeftColumn(const TerminalScreen& terminal) {
  return std::max(terminal.cColumns - terminal.cVisibleColumns, 0);
}

// The client area as it would be without the window's own bars, each of which could otherwise keep the other needed.
SIZE RoomWithoutBars(const TerminalScreen& terminal) {
  const HWND window = terminal.window;
  RECT frame{};
  AdjustWindowRectEx(&frame, GetWindowLongA(window, GWL_STYLE), FALSE, GetWindowLongA(window, GWL_EXSTYLE));
  SIZE room = ClientSize(window);
  if (terminal.nVScrollBar == SB_VERT) room.cx = WindowSize(window).cx - (frame.right - frame.left);
  if (terminal.nHScrollBar == SB_HORZ) room.cy = WindowSize(window).cy - (frame.bottom - frame.top);
  return room;
}

void MeasureView(TerminalScreen& terminal) {
  const SIZE room = RoomWithoutBars(terminal);
  const bool allFits = terminal.cColumns * terminal.cxCell <= room.cx && terminal.cRows * terminal.cyCell <= room.cy &&
                       terminal.cScrollRows == 0;
  const SIZE size = allFits ? room : ClientSize(terminal.window);
  const int allRows = terminal.cScrollRows + terminal.cRows;
  terminal.cVisibleColumns = std::min<int>(size.cx / terminal.cxCell, terminal.cColumns);
  terminal.cVisibleColumnsPart = std::min<int>((size.cx + terminal.cxCell - 1) / terminal.cxCell, terminal.cColumns);
  terminal.cVisibleRows = std::min<int>(size.cy / terminal.cyCell, allRows);
  terminal.cVisibleRowsPart = std::min<int>((size.cy + terminal.cyCell - 1) / terminal.cyCell, allRows);
}

void ShowPositions(const TerminalScreen& terminal) {
  SetScrollPos(terminal.hwndVScroll, terminal.nVScrollBar, terminal.nTopRow, TRUE);
  SetScrollPos(terminal.hwndHScroll, terminal.nHScrollBar, terminal.nLeftColumn, TRUE);
}

struct ScrollAxis {
  int current;
  int first;
  int last;  // below 0 when the window has room for the whole screen and some of the scroll-back
  int page;
};

int RequestedPosition(const ScrollAxis& axis, int request, int position) {
  switch (request) {
    case SB_LINEUP:
      return std::max(axis.current - 1, axis.first);
    case SB_LINEDOWN:
      return axis.current < axis.last ? axis.current + 1 : axis.current;
    case SB_PAGEUP:
      return std::max(axis.current - axis.page, axis.first);
    case SB_PAGEDOWN:
      return std::min(axis.current + axis.page, axis.last);
    case SB_THUMBPOSITION:
      return std::clamp(position, axis.first, std::max(axis.last, 0));
    case SB_TOP:
      return axis.first;
    case SB_BOTTOM:
      return axis.last;
    default:
      return axis.current;
  }
}

void SetWindowSize(HWND window, SIZE size) {
  SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool HasSize(HWND window, SIZE size) {
  const SIZE current = WindowSize(window);
  return current.cx == size.cx && current.cy == size.cy;
}

}  // namespace

void TermUpdateScrollBars(TerminalScreen& terminal) {
  if (!HasCellSize(terminal)) return;
  if (terminal.nEmulation == kEmulationNone) return TermHideScrollBars(terminal);
  MeasureView(terminal);
  const int row = std::clamp(terminal.nTopRow, -terminal.cScrollRows, LargestTopRow(terminal));
  const int column = std::min(terminal.nLeftColumn, LargestLeftColumn(terminal));
  if (row != terminal.nTopRow || column != terminal.nLeftColumn) {
    terminal.nTopRow = row;
    terminal.nLeftColumn = column;
    InvalidateRect(terminal.window, nullptr, FALSE);
    TermUpdateCaret(terminal);
  }
  // A bar that comes or goes changes the client area and so leads here again: each step takes the fields afresh.
  SetScrollRange(terminal.hwndVScroll, terminal.nVScrollBar, -terminal.cScrollRows, LargestTopRow(terminal), FALSE);
  SetScrollRange(terminal.hwndHScroll, terminal.nHScrollBar, 0, LargestLeftColumn(terminal), FALSE);
  ShowPositions(terminal);
}

void TermHideScrollBars(const TerminalScreen& terminal) {
  SetScrollRange(terminal.hwndVScroll, terminal.nVScrollBar, 0, 0, TRUE);
  SetScrollRange(terminal.hwndHScroll, terminal.nHScrollBar, 0, 0, TRUE);
}

void TermScrollTo(TerminalScreen& terminal, int column, int row) {
  if (column == terminal.nLeftColumn && row == terminal.nTopRow) return;
  terminal.FlushDirtyRows();
  const int across = PixelsOf(std::exchange(terminal.nLeftColumn, column) - column, terminal.cxCell);
  const int down = PixelsOf(std::exchange(terminal.nTopRow, row) - row, terminal.cyCell);
  ScrollWindow(terminal.window, across, down, nullptr, nullptr);
  ShowPositions(terminal);
  UpdateWindow(terminal.window);
  TermUpdateCaret(terminal);
}

void TermVScroll(TerminalScreen& terminal, int request, int position) {
  const ScrollAxis axis{terminal.nTopRow, -terminal.cScrollRows,
                        std::max(terminal.cRows - terminal.cVisibleRows, -terminal.cScrollRows), terminal.cVisibleRows};
  TermScrollTo(terminal, terminal.nLeftColumn, RequestedPosition(axis, request, position));
}

void TermHScroll(TerminalScreen& terminal, int request, int position) {
  const ScrollAxis axis{terminal.nLeftColumn, 0, LargestLeftColumn(terminal), terminal.cVisibleColumns};
  TermScrollTo(terminal, RequestedPosition(axis, request, position), terminal.nTopRow);
}

void TermAutoScroll(TerminalScreen& terminal, ScrollReason reason) {
  const int mode = terminal.nAutoScroll;
  if (mode == kFollowNothing || !HasCellSize(terminal)) return;
  const SIZE size = ClientSize(terminal.window);
  // A window lower than a row still shows the cursor's row at its top, not the row below it.
  const int rows = std::clamp<int>(size.cy / terminal.cyCell, 1, terminal.cRows);
  const int columns = std::min<int>(size.cx / terminal.cxCell, terminal.cColumns);

  int top = terminal.nTopRow;
  if (reason == ScrollReason::kReturnToBottom || mode != kFollowColumns) {
    const int row = terminal.nCursorRow;
    if (row >= terminal.nTopRow + rows || reason == ScrollReason::kReturnToBottom) top = std::max(row - rows + 1, 0);
    if (row <= terminal.nTopRow) top = row;
  }
  int left = terminal.nLeftColumn;
  if (mode == kFollowRowsAndKeys ? reason != ScrollReason::kTextPrinted : mode != kFollowRows) {
    // It is the character printed last that is kept in view, not the cursor after it.
    const int column = terminal.nCursorColumn;
    if (column >= terminal.nLeftColumn + columns) left = std::min(column - columns, terminal.cColumns - 1);
    if (column <= terminal.nLeftColumn) left = column;
  }
  TermScrollTo(terminal, left, top);
}

void TermAutoSize(const TerminalScreen& terminal, HWND reference) {
  if (terminal.nAutoSize == kAutoSizeNone || terminal.nEmulation == kEmulationNone) return;
  if (!reference) reference = terminal.window;
  SIZE target{terminal.cColumns * terminal.cxCell, terminal.cRows * terminal.cyCell};
  if (terminal.nAutoSize == kAutoSizeTerminal) {
    if (terminal.cScrollRows > 0) target.cx += GetSystemMetrics(SM_CXVSCROLL);
  } else if (const HWND parent = GetParent(reference)) {
    target = ClientSize(parent);
  } else {
    return;
  }
  if (!HasSize(reference, target)) SetWindowSize(terminal.window, target);
}

void TermRestoreWindowSize(const TerminalScreen& terminal) {
  SetWindowSize(terminal.window, {terminal.cxCreated, terminal.cyCreated});
}

void TermShrinkToIcon(const TerminalScreen& terminal) {
  static const SIZE icon{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
  if (!HasSize(terminal.window, icon)) SetWindowSize(terminal.window, icon);
}
