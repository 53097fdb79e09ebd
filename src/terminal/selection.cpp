#include "terminal/selection.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "platform/format.h"

namespace {

// Row and column, which compare in reading order.
using Cell = std::pair<int, int>;

Cell NearestCell(const ScreenModel& screen, int row, int column) {
  return {std::clamp(row, -screen.cScrollRows, screen.cRows - 1), std::clamp(column, 0, screen.cColumns - 1)};
}

Cell CellOfPosition(const ScreenModel& screen, int position) {
  // Counted from the oldest row, because division rounds a negative position the wrong way.
  const int offset = position + screen.cScrollRows * screen.cColumns;
  return {offset / screen.cColumns - screen.cScrollRows, offset % screen.cColumns};
}

int SelectionEnd(const ScreenModel& screen) { return screen.CellAt(screen.nSelEndRow, screen.nSelEndColumn); }

// Both ends may have come to rest where the rows stop: on the oldest row, or on the top row of a region.
void KeepSelectionInOrder(ScreenModel& screen) {
  if (TermSelectionLength(screen) < 0) screen.nSelStartColumn = screen.nSelEndColumn;
}

class RowWriter {
 public:
  RowWriter(char* buffer, int size) : m_buffer(buffer), m_size(size) { CopyText("", buffer, size); }

  // False, with nothing added, when the row does not fit.
  bool Add(std::string_view text, std::string_view ending) {
    const int end = m_length + static_cast<int>(text.size() + ending.size());
    if (m_buffer) {
      if (end >= m_size) return false;
      *std::ranges::copy(ending, std::ranges::copy(text, m_buffer + m_length).out).out = '\0';
    }
    m_length = end;
    return true;
  }

  int Length() const { return m_length; }

 private:
  char* m_buffer;
  int m_size;
  int m_length = 0;
};

int WriteRows(const ScreenModel& screen, int first, int end, char* buffer, int size) {
  RowWriter writer(buffer, size);
  for (int row = first; row < end; ++row) {
    if (!writer.Add(screen.TrimmedRow(row), kRowEnd)) break;
  }
  return writer.Length();
}

}  // namespace

void TermSelect(ScreenModel& screen, int fromRow, int fromColumn, int toRow, int toColumn) {
  const Cell from = NearestCell(screen, fromRow, fromColumn);
  const Cell to = NearestCell(screen, toRow, toColumn);
  const int firstChanged = std::min({from.first, to.first, screen.nSelStartRow});
  const int lastChanged = std::max({from.first, to.first, screen.nSelEndRow});
  std::tie(screen.nAnchorRow, screen.nAnchorColumn) = from;
  std::tie(screen.nSelStartRow, screen.nSelStartColumn) = std::min(from, to);
  std::tie(screen.nSelEndRow, screen.nSelEndColumn) = std::max(from, to);
  screen.PaintRows(firstChanged, lastChanged - firstChanged + 1);
}

void TermClearSelection(ScreenModel& screen) { TermSelect(screen, 0, 0, 0, 0); }

void TermShiftSelection(ScreenModel& screen, int rows) {
  for (int* row : {&screen.nSelStartRow, &screen.nSelEndRow, &screen.nAnchorRow}) {
    *row = std::max(*row - rows, -screen.cScrollRows);
  }
  KeepSelectionInOrder(screen);
}

void TermScrollSelection(ScreenModel& screen, int first, int last) {
  for (int* row : {&screen.nSelStartRow, &screen.nSelEndRow, &screen.nAnchorRow}) {
    if (*row > first && *row <= last) --*row;
  }
  KeepSelectionInOrder(screen);
}

bool TermIsSelected(const ScreenModel& screen, int row, int column) {
  const int position = screen.CellAt(row, column);
  return position >= TermSelectionStart(screen) && position < SelectionEnd(screen);
}

int TermSelectionStart(const ScreenModel& screen) { return screen.CellAt(screen.nSelStartRow, screen.nSelStartColumn); }

int TermSelectionLength(const ScreenModel& screen) { return SelectionEnd(screen) - TermSelectionStart(screen); }

int TermSetSelectionStart(ScreenModel& screen, int position) {
  if (position < 0 || position > screen.CellAt(screen.cRows, 0)) return -1;
  const auto [row, column] = CellOfPosition(screen, position);
  TermSelect(screen, row, column, row, column);
  return 0;
}

int TermSetSelectionLength(ScreenModel& screen, int length) {
  const int64_t end = int64_t{TermSelectionStart(screen)} + length;
  if (length < 0 || end >= screen.CellAt(screen.cRows, 0)) return -1;
  const auto [row, column] = CellOfPosition(screen, static_cast<int>(end));
  TermSelect(screen, screen.nSelStartRow, screen.nSelStartColumn, row, column);
  return 0;
}

int TermSelectionText(const ScreenModel& screen, char* buffer, int size) {
  RowWriter writer(buffer, size);
  for (int row = screen.nSelStartRow; row <= screen.nSelEndRow; ++row) {
    const bool isLast = row == screen.nSelEndRow;
    std::string_view text = screen.TrimmedRow(row);
    if (isLast) text = text.substr(0, screen.nSelEndColumn);
    if (row == screen.nSelStartRow) text.remove_prefix(std::min<size_t>(screen.nSelStartColumn, text.size()));
    if (!writer.Add(text, isLast ? "" : kRowEnd)) break;
  }
  return writer.Length();
}

int TermContents(const ScreenModel& screen, char* buffer, int size) {
  return WriteRows(screen, 0, screen.HasPlanes() ? screen.cRows : 0, buffer, size);
}

int TermScrollContents(const ScreenModel& screen, char* buffer, int size) {
  int first = -screen.cScrollRows;
  while (first < 0 && screen.TrimmedRow(first).empty()) ++first;
  return WriteRows(screen, first, 0, buffer, size);
}
