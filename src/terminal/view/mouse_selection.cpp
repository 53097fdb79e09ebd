#include "terminal/view/mouse_selection.h"

#include <algorithm>
#include <utility>

#include "platform/scope.h"
#include "terminal/selection.h"
#include "terminal/view/painting.h"
#include "terminal/view/scrolling.h"

namespace {

// Row and column. A point inside a cell gives the boundary to its right.
std::pair<int, int> TermCellFromPoint(const TerminalScreen& terminal, POINT point) {
  if (!terminal.HasPlanes() || terminal.cxCell <= 0 || terminal.cyCell <= 0) return {0, 0};
  const int row = std::min<int>(terminal.nTopRow + std::max(point.y, 0L) / terminal.cyCell, terminal.cRows - 1);
  const int x = std::max(point.x, 0L) + terminal.nLeftColumn * terminal.cxCell;
  const int lastColumn = terminal.cColumns - 1;

  // In a proportional font the cell size gives only a first guess.
  const ClientDC dc(terminal.window);
  const ScopedSelection font(dc.Get(), terminal.hFont);
  const auto leftOf = [&](int column) {
    return TextWidth(terminal, dc.Get(), terminal.RowChars(row).substr(0, column));
  };
  int column = std::min(x / terminal.cxCell, lastColumn);
  if (leftOf(column) <= x) {
    while (column < lastColumn && leftOf(column) < x) ++column;
  } else {
    while (column > 0 && leftOf(column) > x) --column;
  }
  return {row, column};
}

void TermDragScroll(TerminalScreen& terminal, POINT point) {
  RECT area{};
  if (!GetWindowRect(terminal.window, &area) || !ClientToScreen(terminal.window, &point)) return;
  if (point.y < area.top) TermVScroll(terminal, SB_LINEUP);
  if (point.y >= area.bottom) TermVScroll(terminal, SB_LINEDOWN);
  if (point.x < area.left) TermHScroll(terminal, SB_LINELEFT);
  if (point.x >= area.right) TermHScroll(terminal, SB_LINERIGHT);
}

struct GlobalMemoryDeleter {
  void operator()(HGLOBAL memory) const { GlobalFree(memory); }
};

}  // namespace

void TermStartSelection(TerminalScreen& terminal, POINT point, bool extend) {
  const auto [row, column] = TermCellFromPoint(terminal, point);
  TermSelect(terminal, extend ? terminal.nAnchorRow : row, extend ? terminal.nAnchorColumn : column, row, column);
}

void TermDragSelection(TerminalScreen& terminal, POINT point) {
  TermDragScroll(terminal, point);
  TermStartSelection(terminal, point, true);
}

bool TermCopySelection(const TerminalScreen& terminal) {
  const int size = TermSelectionText(terminal, nullptr, 0) + 1;
  std::unique_ptr<void, GlobalMemoryDeleter> memory(GlobalAlloc(GHND | GMEM_SHARE, size));
  char* const text = memory ? static_cast<char*>(GlobalLock(memory.get())) : nullptr;
  if (!text) return false;
  TermSelectionText(terminal, text, size);
  GlobalUnlock(memory.get());

  if (!OpenClipboard(terminal.window)) return false;
  const ScopeExit close([] { CloseClipboard(); });
  // Emptied first, or a program that pastes would prefer the older text in another format.
  if (!EmptyClipboard() || !SetClipboardData(CF_TEXT, memory.get())) return false;
  return memory.release() != nullptr;  // the clipboard's now
}
