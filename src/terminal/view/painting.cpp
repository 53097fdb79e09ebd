#include "terminal/view/painting.h"

#include <algorithm>
#include <cstdint>

#include "platform/scope.h"
#include "platform/text.h"
#include "terminal/selection.h"

namespace {

constexpr int kCaretWidth = 2;
constexpr int kCaretOutOfView = -10;
constexpr UINT kPcCodePage = 437;
constexpr int kLongestRun = 8192;  // that ExtTextOut takes

constexpr int kWhite = 15;
constexpr COLORREF kPalette[] = {RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
                                 RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
                                 RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
                                 RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255)};

int ApplyColorFilter(uint8_t attribute, int filter) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4;
  const bool isBright = foreground >= 8;
  if (attribute == 0) return 0;
  if (filter == kColorFilterGray) {
    if (foreground == background) return isBright ? 0xFF : 0x77;
    if (background == 0) return isBright ? 0x0F : 0x07;
    return isBright ? 0x7F : 0x70;
  }
  if (filter == kColorFilterBW) {
    if (foreground == background) return 0xFF;
    return foreground == 0 || foreground == 1 || foreground == 8 ? 0xF0 : 0x0F;
  }
  return attribute;
}

void SelectColours(const TerminalScreen& terminal, HDC dc, uint8_t attribute) {
  const int filtered = ApplyColorFilter(attribute, terminal.nColorFilter);
  SetTextColor(dc, kPalette[filtered & 0x0F]);
  SetBkColor(dc, kPalette[filtered >> 4]);
}

void FillOpaque(HDC dc, const RECT& area) { ExtTextOutA(dc, area.left, area.top, ETO_OPAQUE, &area, "", 0, nullptr); }

// A stand-in for an OEM font would show letters where lines are meant. It may still have them in Unicode.
bool NeedsUnicode(const TerminalScreen& terminal, std::string_view text) {
  return terminal.fLacksOemCharset && std::ranges::any_of(text, [](char byte) { return byte & 0x80; });
}

void DrawRun(const TerminalScreen& terminal, HDC dc, const RECT& area, std::string_view text) {
  constexpr UINT kOwnAreaOnly = ETO_OPAQUE | ETO_CLIPPED;  // nothing would repaint what spilt into the next row
  if (NeedsUnicode(terminal, text)) {
    const std::wstring wide = ToWide(text, kPcCodePage);
    ExtTextOutW(dc, area.left, area.top, kOwnAreaOnly, &area, wide.data(), wide.size(), nullptr);
  } else {
    ExtTextOutA(dc, area.left, area.top, kOwnAreaOnly, &area, text.data(), text.size(), nullptr);
  }
}

void PaintRow(const TerminalScreen& terminal, HDC dc, int row, int width) {
  const std::string_view text = terminal.RowChars(row);
  const std::string_view attributes = terminal.RowAttrs(row);
  const auto attributeAt = [&](int column) {
    return static_cast<uint8_t>(attributes[column] ^ (TermIsSelected(terminal, row, column) ? 0xFF : 0));
  };
  const int top = (row - terminal.nTopRow) * terminal.cyCell;
  const int bottom = top + terminal.cyCell;
  int x = -terminal.nLeftColumn * terminal.cxCell;
  for (int start = 0, end = 0; start < std::ssize(text) && x < width; start = end) {
    const uint8_t attribute = attributeAt(start);
    while (end < std::ssize(text) && end - start < kLongestRun && attributeAt(end) == attribute) ++end;
    const std::string_view run = text.substr(start, end - start);
    const int right = x + TextWidth(terminal, dc, run);
    SelectColours(terminal, dc, attribute);
    DrawRun(terminal, dc, {x, top, right, bottom}, run);
    x = right;
  }
  if (x < width) FillOpaque(dc, {x, top, width, bottom});
}

void PaintArea(TerminalScreen& terminal, HDC dc, const RECT& area) {
  if (terminal.nEmulation == kEmulationNone) {
    // WM_ERASEBKGND leaves the background to us.
    FillRect(dc, &area, reinterpret_cast<HBRUSH>(GetClassLongPtrA(terminal.window, GCLP_HBRBACKGROUND)));
  } else if (terminal.cyCell > 0) {
    const int first = area.top / terminal.cyCell;
    const int last = (area.bottom + terminal.cyCell - 1) / terminal.cyCell;
    TermPaintRows(terminal, dc, terminal.nTopRow + first, last - first + 1);
  }
}

}  // namespace

void TermPaintRows(TerminalScreen& terminal, HDC dc, int first, int count) {
  const SIZE size = WindowSize(terminal.window);
  if (!terminal.HasPlanes()) {
    SetBkColor(dc, kPalette[kWhite]);
    FillOpaque(dc, {0, 0, size.cx, size.cy});
    return;
  }
  if (count <= 0) return;
  if (terminal.fHasFocus) HideCaret(terminal.window);
  const ScopedSelection font(dc, terminal.hFont);
  const int endOfView = std::min(terminal.nTopRow + terminal.cVisibleRowsPart, terminal.cRows);
  const int end = static_cast<int>(std::min<int64_t>(int64_t{first} + count, endOfView));
  for (int row = std::max(first, terminal.nTopRow); row < end; ++row) PaintRow(terminal, dc, row, size.cx);
  const int below = PixelsOf(terminal.cRows - terminal.nTopRow, terminal.cyCell);
  if (end == terminal.cRows && below < size.cy) {
    SelectColours(terminal, dc, terminal.lpScreenAttrs.back());
    FillOpaque(dc, {0, below, size.cx, size.cy});
  }
  if (terminal.fHasFocus) ShowCaret(terminal.window);
}

void OnCommPaint(TerminalScreen& terminal, HDC dc) {
  if (dc) {
    const SIZE size = ClientSize(terminal.window);
    PaintArea(terminal, dc, {0, 0, size.cx, size.cy});
    return;
  }
  PAINTSTRUCT paint;
  if (!BeginPaint(terminal.window, &paint)) return;
  const ScopeExit endPaint([&] { EndPaint(terminal.window, &paint); });
  PaintArea(terminal, paint.hdc, paint.rcPaint);
}

void OnCommRepaint(TerminalScreen& terminal) {
  terminal.fRepaintPosted = false;
  if (terminal.nEmulation == kEmulationNone || terminal.nDirtyFirst == terminal.nDirtyEnd) return;
  const int first = std::exchange(terminal.nDirtyFirst, 0);
  const int end = std::exchange(terminal.nDirtyEnd, 0);
  terminal.PaintRows(first, end - first);
  const RECT band = BandOfRows(terminal, first, end);
  if (!IsRectEmpty(&band)) ValidateRect(terminal.window, &band);
  TermUpdateCaret(terminal);
}

int PixelsOf(int cells, int cellSize) {
  return static_cast<int>(std::clamp<int64_t>(int64_t{cells} * cellSize, INT16_MIN, INT16_MAX));
}

RECT BandOfRows(const TerminalScreen& terminal, int first, int end) {
  const SIZE size = ClientSize(terminal.window);
  const auto topOf = [&](int row) {
    return std::clamp<LONG>(PixelsOf(row - terminal.nTopRow, terminal.cyCell), 0, size.cy);
  };
  return {0, topOf(first), size.cx, topOf(end)};
}

SIZE ClientSize(HWND window) {
  RECT area{};
  GetClientRect(window, &area);
  return {area.right, area.bottom};
}

SIZE WindowSize(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  return {area.right - area.left, area.bottom - area.top};
}

int TextWidth(const TerminalScreen& terminal, HDC dc, std::string_view text) {
  SIZE extent{};
  if (NeedsUnicode(terminal, text)) {
    const std::wstring wide = ToWide(text, kPcCodePage);
    GetTextExtentPoint32W(dc, wide.data(), static_cast<int>(wide.size()), &extent);
  } else if (!text.empty()) {
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
  }
  return extent.cx;
}

void TermMeasureFont(TerminalScreen& terminal) {
  const ClientDC dc(terminal.window);
  const ScopedSelection font(dc.Get(), terminal.hFont);
  SIZE cell{};
  GetTextExtentPoint32A(dc.Get(), "x", 1, &cell);
  terminal.cxCell = cell.cx;
  terminal.cyCell = cell.cy;
  LOGFONTA wanted{};
  GetObjectA(terminal.hFont, sizeof wanted, &wanted);
  terminal.fLacksOemCharset = wanted.lfCharSet == OEM_CHARSET && GetTextCharset(dc.Get()) != OEM_CHARSET;
}

void TermCreateCaret(TerminalScreen& terminal) {
  CreateCaret(terminal.window, nullptr, kCaretWidth, terminal.cyCell);
  terminal.fHasFocus = true;
  TermUpdateCaret(terminal);
  ShowCaret(terminal.window);
}

void TermDestroyCaret(TerminalScreen& terminal) {
  // A thread has one caret, and without the focus it is another window's.
  if (!std::exchange(terminal.fHasFocus, false)) return;
  HideCaret(terminal.window);
  DestroyCaret();
}

void TermUpdateCaret(const TerminalScreen& terminal) {
  if (!terminal.fHasFocus) return;
  int x = kCaretOutOfView;
  if (terminal.nCursorColumn >= terminal.nLeftColumn) {
    const ClientDC dc(terminal.window);
    const ScopedSelection font(dc.Get(), terminal.hFont);
    const std::string_view before = terminal.RowChars(terminal.nCursorRow).substr(0, terminal.nCursorColumn);
    x = TextWidth(terminal, dc.Get(), before) - terminal.nLeftColumn * terminal.cxCell;
  }
  SetCaretPos(x, PixelsOf(terminal.nCursorRow - terminal.nTopRow, terminal.cyCell));
}
