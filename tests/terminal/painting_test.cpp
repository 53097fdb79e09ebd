#include <climits>
#include <random>
#include <span>

#include "rig/import_hook.h"
#include "rig/test_files.h"
#include "terminal/terminal_fixture.h"

namespace {

constexpr COLORREF kUnpainted = RGB(1, 2, 3);
constexpr COLORREF kPalette[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// A bitmap of the size of a window's client area.
class Picture {
 public:
  explicit Picture(HWND window) {
    GetClientRect(window, &m_area);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, m_area.right, -m_area.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    m_bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    m_pixels = {static_cast<DWORD*>(bits), static_cast<size_t>(m_area.right * m_area.bottom)};
    std::ranges::fill(m_pixels, Swapped(kUnpainted));
    SelectObject(dc, m_bitmap.get());
  }
  ~Picture() { DeleteDC(dc); }

  void CopyFrom(HWND window) const {
    BitBlt(dc, 0, 0, m_area.right, m_area.bottom, ClientDC(window).Get(), 0, 0, SRCCOPY);
  }
  COLORREF At(int x, int y) const { return Swapped(m_pixels[y * m_area.right + x]); }
  bool operator==(const Picture& other) const {
    return std::ranges::equal(m_pixels, other.m_pixels, {}, Swapped, Swapped);
  }

  const HDC dc = CreateCompatibleDC(nullptr);

 private:
  static COLORREF Swapped(DWORD pixel) { return RGB(pixel >> 16, pixel >> 8, pixel); }

  RECT m_area{};
  UniqueGdiObject<HBITMAP> m_bitmap;
  std::span<DWORD> m_pixels;
};

class Painting : public TerminalTest {
 protected:
  // The attribute in which a cell of the view is painted. A cell without ink has its background twice.
  int AttributeAt(Cell at, int firstRow = -100, int rows = 200) const {
    const Picture picture(comm);
    EXPECT_EQ(PaintCommWindow(comm, picture.dc, 77, firstRow, 77, rows), 1);
    const auto colourAt = [&](int x, int y) {
      const COLORREF pixel = picture.At(at.column * cell.cx + x, at.row * cell.cy + y);
      return static_cast<int>(std::ranges::find(kPalette, pixel) - kPalette);
    };
    const int background = colourAt(0, 0);
    int foreground = background;
    for (int x = 0; x < cell.cx; ++x) {
      if (colourAt(x, cell.cy / 2) != background) foreground = colourAt(x, cell.cy / 2);
    }
    return background == std::ssize(kPalette) ? kNotPainted : background * 16 + foreground;
  }

  bool WindowIsUpToDate() const {
    DispatchWaitingMessages();
    const Picture shown(comm), fresh(comm);
    shown.CopyFrom(comm);
    SendMessageA(comm, WM_PAINT, reinterpret_cast<WPARAM>(fresh.dc), 0);
    return shown == fresh;
  }

  static constexpr int kNotPainted = -1;
};

TEST_F(Painting, AllSixteenColoursShowInTheirOwnCells) {
  Restart(PW_EMULATION_TTY, 16, 1);
  const auto attributeOf = [](int column) { return column * 16 + (column + 1) % 16; };
  for (int column = 0; column < 16; ++column) {
    SetColor(comm, attributeOf(column));
    Print("H");
  }
  for (int column = 0; column < 16; ++column) EXPECT_EQ(AttributeAt({0, column}), attributeOf(column));
}

TEST_F(Painting, FiltersChangeOnlyWhatIsShown) {
  const int cases[][3] = {{0x00, 0x00, 0x00}, {0x1F, 0x7F, 0x0F}, {0x17, 0x70, 0x0F}, {0x0E, 0x0F, 0x0F},
                          {0x02, 0x07, 0x0F}, {0x44, 0x77, 0xFF}, {0x99, 0xFF, 0xFF}, {0x71, 0x70, 0xF0},
                          {0x20, 0x70, 0xF0}, {0x28, 0x7F, 0xF0}};
  for (const auto& shown : cases) {
    SetColor(comm, shown[0]);
    Print("\rH");
    for (const int filter : {2, 1, 0, 3}) {
      SetColorFilter(comm, filter);
      EXPECT_EQ(AttributeAt({0, 0}), shown[filter % 3]) << std::hex << shown[0] << " through " << filter;
    }
  }
}

TEST_F(Painting, ReverseSelectedAndErasedCells) {
  Print("HHHH" CSI "7mH" CSI "27mH" CSI "7m" CSI "0;42mH" CSI "K");
  Select(1, 2);
  const int shown[] = {0x1F, 0xE0, 0xE0, 0x1F, 0xF1, 0x1F, 0x27, 0x22};
  for (int column = 0; column < std::ssize(shown); ++column) EXPECT_EQ(AttributeAt({0, column}), shown[column]);
}

TEST_F(Painting, LinesJoinAcrossCellsInAnOemFont) {
  Print(ESC "(0qqq");
  const Picture picture(comm);
  PaintCommWindow(comm, picture.dc, 0, 0, 0, 1);
  int wholeLines = 0;
  for (int y = 0; y < cell.cy; ++y) {
    int x = 0;
    while (picture.At(x, y) == kPalette[15]) ++x;
    wholeLines += x >= 3 * cell.cx;
  }
  EXPECT_THAT(wholeLines, testing::AnyOf(1, 2));
}

TEST_F(Painting, TheMarginsTakeTheColourOfTheCellBeforeThem) {
  ShowCells(12, 6);
  Print("HHHHHHHHH" CSI "41mH" CSI "4;10H" CSI "42mH");
  EXPECT_EQ(AttributeAt({0, 8}), 0x1F);
  EXPECT_EQ(AttributeAt({0, 9}), 0x4F);
  EXPECT_EQ(AttributeAt({0, 11}), 0x44);
  EXPECT_EQ(AttributeAt({1, 11}), 0x11);
  EXPECT_EQ(AttributeAt({5, 0}), 0x22);
}

TEST_F(Painting, OnlyTheRowsAskedForArePainted) {
  ShowCells(10, 6);
  for (int row = 0; row < 6; ++row) EXPECT_EQ(AttributeAt({row, 0}, 1, 2), row == 1 || row == 2 ? 0x11 : kNotPainted);
  EXPECT_EQ(AttributeAt({0, 0}, 0, -1), kNotPainted);
  EXPECT_EQ(AttributeAt({3, 0}, 3, INT_MAX), 0x11);
  EXPECT_EQ(AttributeAt({0, 0}, INT_MIN, INT_MAX), kNotPainted);
}

TEST_F(Painting, TheViewShowsTheScrollBackAndLaterColumns) {
  SetScrollRows(comm, 2);
  ShowCells(5, 2);
  Print(CSI "41m   H\n\n\n\n");
  Scroll(WM_VSCROLL, SB_THUMBPOSITION, -30000);
  Scroll(WM_HSCROLL, SB_THUMBPOSITION, 3);
  EXPECT_EQ(AttributeAt({0, 0}), 0x00);
  EXPECT_EQ(AttributeAt({1, 0}), 0x4F);
  EXPECT_EQ(AttributeAt({1, 1}), 0x11);
}

TEST_F(Painting, WithoutAnEmulationTheWindowIsBlank) {
  Show();
  SetEmulation(comm, PW_EMULATION_NONE);
  Print("HHH\n\n\n\n");
  Select(0, 2);
  DispatchWaitingMessages();
  const Picture shown(comm);
  shown.CopyFrom(comm);
  EXPECT_EQ(shown.At(0, 0), kPalette[15]);
  SetRows(comm, 4);
  EXPECT_EQ(AttributeAt({0, 0}), 0xFF);
}

// Moved pixels and partial repaints have to add up to what a full repaint gives.
TEST_F(Painting, TheWindowNeverKeepsStalePixels) {
  const char* const texts[] = {"ab",     "cdefghi", "\r\n",    "\n\n\nx\n\n\ny", ESC "M", CSI "A", CSI "K",
                               CSI "1J", CSI "41m", CSI "44m", CSI "2;3r",       CSI "r", CSI "r", CSI "4;8H",
                               "\b",     "\f"};
  std::mt19937 random(1);
  const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
  SetBackspace(comm, 0);
  Show();
  for (int step = 0; step < 600; ++step) {
    const int kind = below(24);
    if (kind == 0) SetScrollRows(comm, below(2) * 5);
    if (kind == 1) MoveWindow(comm, 0, 0, 40 + below(100), 40 + below(100), TRUE);
    if (kind == 2) Select(below(30), below(2) * below(20));
    if (kind == 3) SetAutoScroll(comm, below(5));
    if (kind == 4) SetRows(comm, 3 + below(3));
    if (kind == 5) Scroll(WM_HSCROLL, below(8), below(10));
    if (kind == 6 || kind == 7) Scroll(WM_VSCROLL, below(8), below(10) - 5);
    const char* const text = kind > 7 ? texts[below(std::size(texts))] : "";
    Print(text);
    if (below(3) == 0) continue;
    ASSERT_TRUE(WindowIsUpToDate()) << "step " << step << ", kind " << kind << ", " << testing::PrintToString(text);
  }
}

TEST_F(Painting, ASelectionThatReachesTheOldestRowIsShownAsItIs) {
  SetScrollRows(comm, 1);
  SetAutoScroll(comm, 0);
  ShowCells(10, 5);
  Scroll(WM_VSCROLL, SB_TOP);
  Show();
  for (const int length : {3, 7}) {
    Select(5, length);
    for (int line = 0; line < 3; ++line) {
      Print(CSI "4H\n");
      EXPECT_TRUE(WindowIsUpToDate()) << length << " cells after line " << line;
    }
  }
}

TEST_F(Painting, TextIsPaintedLaterInRunsAndABurstOnlyOnce) {
  Print("a");
  Show();
  int outputs = 0;
  const auto hook = HOOK_IMPORT(ExtTextOutA, [&](auto...) { return ++outputs; });
  for (int i = 0; i < 5; ++i) Print("a");
  EXPECT_EQ(outputs, 0);
  DispatchWaitingMessages();
  EXPECT_EQ(outputs, 1);
  PrintLines(1000);
  DispatchWaitingMessages();
  EXPECT_LT(outputs, 30);
}

TEST_F(Painting, TheCaretFollowsTheCursorWhileTheWindowHasTheFocus) {
  const auto caret = [] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    DispatchWaitingMessages();
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    const RECT& area = info.rcCaret;
    return info.hwndCaret ? std::vector{area.left, area.top, area.right, area.bottom} : std::vector<LONG>();
  };
  Show();
  Print("\nabc");
  EXPECT_THAT(caret(), testing::IsEmpty());
  SetFocus(comm);
  EXPECT_THAT(caret(), testing::ElementsAre(3 * cell.cx, cell.cy, 3 * cell.cx + 2, 2 * cell.cy));
  Print("\r\nd");
  EXPECT_THAT(caret(), testing::ElementsAre(cell.cx, 2 * cell.cy, testing::_, testing::_));
  ShowCells(5, 4);
  Scroll(WM_HSCROLL, SB_RIGHT);
  EXPECT_EQ(caret().at(0), -10);
  SetCursorColumn(comm, 7);
  EXPECT_EQ(caret().at(0), 2 * cell.cx);
  SetFocus(host.Get());
  EXPECT_THAT(caret(), testing::IsEmpty());
}

TEST_F(Painting, ColoursLinesAndASelectionOnTheScreen) {
  Restart(PW_EMULATION_VT100, 60, 20);
  SetScrollRows(comm, 50);
  ShowCells(60, 20);
  Show();
  Print(ReadWholeFile(ProjectPath("tests/terminal/recordings/ls.bin")) + "\n");
  for (int attribute = 0; attribute < 256; ++attribute) {
    SetColor(comm, attribute);
    Print(attribute % 32 == 31 ? "#\r\n" : "#");
  }
  SetColor(comm, 0x1F);
  Print(ESC "(0\nlqqqqwqqqqk\r\nx    xaaaax\r\ntqqqqnqqqqu\r\nmqqqqvqqqqj" ESC
            "(B\r\nSome of this is selected,\r\nup to here.");
  Select(16 * 60 + 8, 62);
  EXPECT_TRUE(WindowIsUpToDate());
  SaveScreenshot("terminal");
}

}  // namespace
