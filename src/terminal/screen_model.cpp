/*
 * Keeps the screen as two flat planes, one of characters and one of attributes, and the rows that
 * leave it at the top in a ring. New planes are filled completely before they are swapped in, so a
 * lack of memory leaves the old ones in place. Cursor moves and small erasures mark rows dirty and
 * post a repaint, whereas a scroll flushes those rows first, moves the memory and then tells the
 * window. PushScrollBack has to run before a scroll or a clear overwrites the rows it saves.
 */
#include "terminal/screen_model.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/scope.h"
#include "terminal/selection.h"

namespace {

constexpr int kMostScreenCells = 65534;

// Hosts get positions and text lengths as int, and a row's text ends with two more bytes.
bool IsValidSize(int64_t columns, int64_t rows, int64_t scrollRows) {
  // The first product limits the columns to 65534 before the second is computed, so with 64-bit
  // arguments neither overflows, whatever ints a caller passes.
  return columns >= 1 && rows >= 1 && scrollRows >= 0 && columns * rows <= kMostScreenCells &&
         (columns + 2) * (rows + scrollRows) < INT_MAX;
}

struct Planes {
  std::string chars;
  std::string attrs;
};

// Nothing when memory runs out.
std::optional<Planes> BlankPlanes(int columns, int rows, int attribute) {
  return WithoutThrowing([&] {
    // This is multiplied as int, so callers check the size with IsValidSize first.
    const size_t size = columns * rows;
    return std::optional(Planes{std::string(size, ' '), std::string(size, static_cast<char>(attribute))});
  });
}

// Source rows have the old width and target rows the new one. Going from 80 to 132 columns leaves
// 52 blanks at the end of each row, and going back cuts 52 cells. A row that does not exist is an
// empty view, so its target stays blank.
void CopyRows(const ScreenModel& screen, int first, int count, Planes& target, int columns) {
  for (int i = 0; i < count; ++i) {
    screen.RowChars(first + i).copy(&target.chars[i * columns], columns);
    screen.RowAttrs(first + i).copy(&target.attrs[i * columns], columns);
  }
}

// Swapped, because assigning a short string would keep the old memory.
void InstallScreen(ScreenModel& screen, Planes planes) {
  screen.lpScreenChars.swap(planes.chars);
  screen.lpScreenAttrs.swap(planes.attrs);
}

void InstallScrollBack(ScreenModel& screen, Planes planes) {
  screen.lpScrollChars.swap(planes.chars);
  screen.lpScrollAttrs.swap(planes.attrs);
  screen.nOldestScrollRow = 0;
}

// Keeps the newest of the scroll-back's rows.
bool AllocatePlanes(ScreenModel& screen, int columns, int rows, int scrollRows) {
  std::optional<Planes> planes = BlankPlanes(columns, rows, screen.nAttribute);
  std::optional<Planes> scrollBack = BlankPlanes(columns, scrollRows, 0);
  // Both allocations are checked before anything is installed, so a failure changes nothing.
  if (!planes || !scrollBack) return false;
  CopyRows(screen, 0, rows, *planes, columns);
  // Rows -scrollRows to -1 are the newest, and they are written oldest first. That is why
  // InstallScrollBack can start the ring at 0.
  CopyRows(screen, -scrollRows, scrollRows, *scrollBack, columns);
  InstallScreen(screen, std::move(*planes));
  InstallScrollBack(screen, std::move(*scrollBack));
  screen.OnPlanesAllocated();
  return true;
}

// The scroll-back's rows at a new width, where a limit on its cells holds, also at a width that comes from the far end.
int ScrollRowsAt(const ScreenModel& screen, int columns) {
  // With a limit of 8000 cells and 100 rows, a change from 80 to 132 columns keeps 8000 / 132 = 60
  // rows. Going back to 80 stays at 60, since the count never grows here. A width below 1 must not
  // reach the division; IsValidSize rejects it afterwards.
  if (screen.cMostScrollCells <= 0 || columns < 1 || columns == screen.cColumns) return screen.cScrollRows;
  return std::min(screen.cScrollRows, screen.cMostScrollCells / columns);
}

struct ScrollRegion {
  int top;
  int bottom;
  bool isSet;
};

// The screen may have shrunk since the region was set.
ScrollRegion RegionOf(const ScreenModel& screen) {
  const int lastRow = screen.cRows - 1;
  // A region from row 4 to 19 on a screen that now has 10 rows is cut to 4 to 9. One that starts
  // below the last row counts as none.
  if (screen.nRegionBottom == 0 || screen.nRegionTop > lastRow) return {0, lastRow, false};
  return {screen.nRegionTop, std::min(screen.nRegionBottom, lastRow), true};
}

void FillCells(ScreenModel& screen, int first, int end) {
  std::fill(screen.lpScreenChars.begin() + first, screen.lpScreenChars.begin() + end, ' ');
  std::fill(screen.lpScreenAttrs.begin() + first, screen.lpScreenAttrs.begin() + end, screen.nAttribute);
}

enum Direction { kUp = -1, kDown = 1 };

// The row that leaves a region at the top of the screen is the screen's past, as without a region. A region lower down
// is part of a page whose rows above it stay, and its rows would come after them out of turn: it keeps none. The rows
// outside the region stay, and so does the selection on them.
void LeaveRegion(ScreenModel& screen, const ScrollRegion& region) {
  const bool isKept = region.top == 0;
  if (isKept) PushScrollBack(screen, 1);
  // On the whole screen as in a region, the selection follows the rows that scroll only while there is a scroll-back.
  if (screen.cScrollRows > 0) TermScrollSelection(screen, isKept ? -screen.cScrollRows : region.top, region.bottom);
}

void Scroll(ScreenModel& screen, Direction direction) {
  // Dirty rows are numbered by their place before the move, so they are painted first. A host may
  // free the planes meanwhile, which is why the check and the plane pointers come after this.
  screen.FlushDirtyRows();
  if (!screen.HasPlanes()) return;
  const ScrollRegion region = RegionOf(screen);
  if (direction == kUp) LeaveRegion(screen, region);

  const int upper = screen.CellAt(region.top, 0);
  const int lower = upper + screen.cColumns;
  // With 80 columns and a region from row 4 to 19, `upper` is 320, `lower` 400 and `length` 1200,
  // which is 15 rows. Moving up leaves cell 1520 on uncovered, the start of row 19. The two ranges
  // overlap, hence memmove.
  const int length = screen.CellAt(region.bottom, 0) - upper;
  for (char* plane : {screen.lpScreenChars.data(), screen.lpScreenAttrs.data()}) {
    std::memmove(plane + (direction == kUp ? upper : lower), plane + (direction == kUp ? lower : upper), length);
  }
  const int uncovered = direction == kUp ? upper + length : upper;
  FillCells(screen, uncovered, uncovered + screen.cColumns);

  // OnRowsMoved speaks of all rows from the first on and cannot express rows that stay below a
  // region, so a region is drawn again.
  if (region.isSet) {
    screen.Redraw();
  } else {
    // On the way up the scroll-back's rows move as well, so the first row is the oldest of them.
    // On the way down only the screen moves.
    screen.OnRowsMoved(direction == kUp ? -screen.cScrollRows : 0, direction);
  }
}

}  // namespace

std::string_view ScreenModel::RowOf(std::string_view screen, std::string_view scrollBack, int row) const {
  const std::string_view plane = row >= 0 ? screen : scrollBack;
  if (plane.empty() || row < -cScrollRows || row >= cRows) return {};
  // With 100 rows and the oldest in slot 30, row -1 is in slot 29, the one written last, and row
  // -100 is in slot 30. Without a scroll-back the check above has already returned, so this never
  // divides by 0.
  const int index = row >= 0 ? row : (nOldestScrollRow + cScrollRows + row) % cScrollRows;
  return plane.substr(CellAt(index, 0), cColumns);
}

std::string_view ScreenModel::TrimmedRow(int row) const {
  const std::string_view text = RowChars(row);
  // For a row of blanks, find_last_not_of gives npos, and npos + 1 wraps to 0: the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

bool TermResize(ScreenModel& screen, int columns, int rows) {
  TermClearSelection(screen);
  const int scrollRows = ScrollRowsAt(screen, columns);
  if (!IsValidSize(columns, rows, scrollRows)) return false;
  if (screen.nEmulation == kEmulationNone) {
    TermFreePlanes(screen);
  } else if (!screen.HasPlanes() || columns != screen.cColumns || rows != screen.cRows) {
    if (!AllocatePlanes(screen, columns, rows, scrollRows)) return false;
  }
  // These change only after AllocatePlanes, which reads the old rows by the old width and ring
  // size.
  screen.cScrollRows = scrollRows;
  screen.cColumns = columns;
  screen.cRows = rows;
  MoveCursor(screen, screen.nCursorRow, screen.nCursorColumn);
  // Set after MoveCursor, which may have marked a row that the smaller screen no longer has.
  screen.nDirtyFirst = 0;
  screen.nDirtyEnd = rows;
  screen.OnSizeChanged();
  return true;
}

int TermSetScrollRows(ScreenModel& screen, int rows) {
  // An unchanged count returns before the ring is replaced, and so keeps its rows.
  if (rows == screen.cScrollRows) return 0;
  if (!IsValidSize(screen.cColumns, screen.cRows, rows)) return -1;
  std::optional<Planes> scrollBack = BlankPlanes(screen.cColumns, rows, 0);
  if (!scrollBack) return -1;
  InstallScrollBack(screen, std::move(*scrollBack));
  screen.cScrollRows = rows;
  TermShiftSelection(screen, 0);
  screen.OnSizeChanged();
  return 0;
}

void TermFreePlanes(ScreenModel& screen) {
  InstallScreen(screen, {});
  InstallScrollBack(screen, {});
}

void MarkRowDirty(ScreenModel& screen, int row) {
  // Equal ends mean that no row is dirty. Otherwise the range grows to span both: marking rows 3
  // and 10 gives 3 up to but not including 11, with the rows between.
  const bool isFirst = screen.nDirtyFirst == screen.nDirtyEnd;
  screen.nDirtyFirst = isFirst ? row : std::min(screen.nDirtyFirst, row);
  screen.nDirtyEnd = isFirst ? row + 1 : std::max(screen.nDirtyEnd, row + 1);
  // While the flag is set, further marks only widen the range and post nothing.
  if (!std::exchange(screen.fRepaintPosted, true)) screen.PostRepaint();
}

void MoveCursor(ScreenModel& screen, int row, int column) {
  // std::clamp needs a lower limit no greater than the upper, so the screen must have at least one
  // row and one column, which TermResize ensures.
  const int target = std::clamp(row, 0, screen.cRows - 1);
  if (target != screen.nCursorRow) MarkRowDirty(screen, screen.nCursorRow);
  screen.nCursorRow = target;
  screen.nCursorColumn = std::clamp(column, 0, screen.cColumns - 1);
  screen.fPendingWrap = false;
}

void SaveCursor(ScreenModel& screen) {
  screen.nSavedRow = screen.nCursorRow;
  screen.nSavedColumn = screen.nCursorColumn;
  screen.fPendingWrap = false;
}

// The saved position may lie outside a screen that has shrunk since; MoveCursor brings it to the
// nearest cell.
void RestoreCursor(ScreenModel& screen) { MoveCursor(screen, screen.nSavedRow, screen.nSavedColumn); }

void EraseCells(ScreenModel& screen, int first, int end) {
  if (first >= end || !screen.HasPlanes()) return;
  FillCells(screen, first, end);
  MarkRowDirty(screen, first / screen.cColumns);
  // `end` is exclusive, so the last erased cell decides the row: cells 240 to 320 at 80 columns
  // are row 3 alone. The rows between the two marks fall into the dirty range.
  MarkRowDirty(screen, (end - 1) / screen.cColumns);
}

void EraseToEndOfRow(ScreenModel& screen) {
  EraseCells(screen, screen.CursorCell(), screen.CellAt(screen.nCursorRow + 1, 0));
}

void EraseToEndOfScreen(ScreenModel& screen) {
  if (!screen.HasPlanes()) return;
  FillCells(screen, screen.CursorCell(), screen.CellAt(screen.cRows, 0));
  screen.Redraw();
}

void ClearScreen(ScreenModel& screen) {
  // The rows are copied before they are blanked, and the selection shifts by the number the
  // scroll-back really kept.
  TermShiftSelection(screen, PushScrollBack(screen, screen.cRows));
  // With the cursor at cell 0, erasing to the end of the screen covers all of it.
  MoveCursor(screen, 0, 0);
  EraseToEndOfScreen(screen);
}

void LineFeed(ScreenModel& screen) {
  MarkRowDirty(screen, screen.nCursorRow);
  screen.fPendingWrap = false;
  // Without a region this is the last row of the screen. With the cursor on the bottom row, the
  // rows move and the cursor stays.
  if (screen.nCursorRow < RegionOf(screen).bottom) {
    ++screen.nCursorRow;
  } else {
    TermScrollUp(screen);
  }
}

void TermScrollUp(ScreenModel& screen) { Scroll(screen, kUp); }

void TermReverseIndex(ScreenModel& screen) { Scroll(screen, kDown); }

int PushScrollBack(ScreenModel& screen, int count) {
  // Capturing comes before the check for a scroll-back, so the rows reach the file even when none
  // is kept.
  CaptureScreenRows(screen, count);
  if (screen.lpScrollChars.empty()) return 0;
  const int kept = std::min(count, screen.cScrollRows);
  for (int row = 0; row < kept; ++row) {
    // The new row replaces the oldest one, and the next slot becomes the oldest. The row just
    // written is then directly behind nOldestScrollRow, where RowOf looks for row -1.
    const int oldest = screen.CellAt(screen.nOldestScrollRow, 0);
    screen.RowChars(row).copy(&screen.lpScrollChars[oldest], screen.cColumns);
    screen.RowAttrs(row).copy(&screen.lpScrollAttrs[oldest], screen.cColumns);
    screen.nOldestScrollRow = (screen.nOldestScrollRow + 1) % screen.cScrollRows;
  }
  return kept;
}

void CaptureScreenRows(ScreenModel& screen, int count) {
  if (screen.nCaptureMode != kCaptureVisible || !screen.HasPlanes()) return;
  const int end = count == kAllRows ? screen.cRows : std::min(count, screen.cRows);
  std::string text;
  for (int row = 0; row < end; ++row) text.append(screen.TrimmedRow(row)).append(kRowEnd);
  screen.WriteCapture(text);
}
