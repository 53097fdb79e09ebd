// Scroll bars, sizes and the mouse.
#include "terminal/terminal_fixture.h"

namespace {

std::pair<int, int> RangeOf(HWND bar, int kind) {
  std::pair<int, int> range;
  GetScrollRange(bar, kind, &range.first, &range.second);
  return range;
}

std::pair<int, int> SizeOf(HWND window) {
  RECT area{};
  GetWindowRect(window, &area);
  return {area.right - area.left, area.bottom - area.top};
}

LONG BarsOf(HWND window) { return GetWindowLongA(window, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL); }

// 80 by 25 with 100 rows of scroll-back, of which the window shows 40 by 10.
class Scrolling : public TerminalTest {
 protected:
  Scrolling() {
    Restart(PW_EMULATION_VT100, 80, 25);
    SetScrollRows(comm, 100);
    ShowCells(40, 10);
  }
};

using Sizing = TerminalTest;
using MouseSelection = Scrolling;

TEST_F(Scrolling, RequestsMoveTheViewWithinTheText) {
  EXPECT_EQ(RangeOf(comm, SB_VERT), std::pair(-100, 15));
  EXPECT_EQ(RangeOf(comm, SB_HORZ), std::pair(0, 40));
  const struct {
    int request;
    int position;
    Cell view;
  } steps[] = {{SB_LINEDOWN, 0, {1, 1}},
               {SB_PAGEDOWN, 0, {11, 40}},
               {SB_PAGEDOWN, 0, {15, 40}},
               {SB_LINEDOWN, 0, {15, 40}},
               {SB_LINEUP, 0, {14, 39}},
               {SB_PAGEUP, 0, {4, 0}},
               {SB_TOP, 0, {-100, 0}},
               {SB_LINEUP, 0, {-100, 0}},
               {SB_PAGEUP, 0, {-100, 0}},
               {SB_BOTTOM, 0, {15, 40}},
               {SB_THUMBPOSITION, 7, {7, 7}},
               {SB_THUMBTRACK, 9, {7, 7}},
               {SB_THUMBPOSITION, -50, {-50, 0}},
               {SB_THUMBPOSITION, 30000, {15, 40}},
               {SB_LINEUP, 0, {14, 39}},
               {SB_THUMBPOSITION, -30000, {-100, 0}},
               {SB_LINEDOWN, 0, {-99, 1}}};
  for (const auto& step : steps) {
    for (const UINT message : {WM_VSCROLL, WM_HSCROLL}) Scroll(message, step.request, step.position);
    EXPECT_EQ(View(), step.view) << "step " << &step - steps;
  }
  SetScrollRows(comm, 20);
  EXPECT_EQ(View(), Cell(-20, 1));
}

TEST_F(Scrolling, TheViewFollowsTheCursorAsTheModeSays) {
  const Cell views[][2] = {
      {{-50, 0}, {-50, 0}}, {{11, 0}, {11, 0}}, {{-50, 5}, {-50, 5}}, {{11, 5}, {11, 5}}, {{11, 0}, {11, 5}}};
  for (int mode = 0; mode < std::ssize(views); ++mode) {
    SetAutoScroll(comm, mode);
    Scroll(WM_VSCROLL, SB_THUMBPOSITION, -50);
    Scroll(WM_HSCROLL, SB_LEFT);
    Print(CSI "21;45Ha");
    EXPECT_EQ(View(), views[mode][0]) << "after text in mode " << mode;
    SendMessageA(comm, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(View(), views[mode][1]) << "after a key in mode " << mode;
  }
  Print(CSI "4;3H");
  EXPECT_EQ(View(), Cell(3, 5));
  SetAutoScroll(comm, 3);
  EXPECT_EQ(View(), Cell(3, 2));
}

TEST_F(Scrolling, TheHostsOwnBarsTakeThePlaceOfTheWindows) {
  const auto makeBar = [&] { return CreateWindowA("SCROLLBAR", "", WS_CHILD, 0, 0, 99, 9, host.Get(), 0, 0, 0); };
  const HWND vertical = makeBar(), horizontal = makeBar();
  SetVScrollBar(comm, vertical, 0);
  SetHScrollBar(comm, horizontal, 0);
  SetScrollRows(comm, 70'000);
  EXPECT_EQ(RangeOf(vertical, SB_CTL), std::pair(-70'000, 15));
  EXPECT_EQ(RangeOf(horizontal, SB_CTL), std::pair(0, 40));
  EXPECT_EQ(RangeOf(comm, SB_VERT), std::pair(-100, 15));

  // A thumb further back than the message's 16 bits can say. A click shows the row at the top of the view.
  SetScrollPos(vertical, SB_CTL, -60'000, FALSE);
  Scroll(WM_VSCROLL, SB_THUMBPOSITION, -60'000);
  Mouse(WM_LBUTTONDOWN, {0, 0});
  Mouse(WM_LBUTTONUP, {0, 0});
  EXPECT_EQ(GetSelectionStart(comm), -60'000 * 80 + 1);
  Scroll(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(GetScrollPos(vertical, SB_CTL), -59'999);

  SetVScrollBar(comm, nullptr, 0);
  SetScrollRows(comm, 30);
  EXPECT_EQ(RangeOf(comm, SB_VERT), std::pair(-30, 15));
}

TEST_F(Sizing, BarsComeAndGoWithTheRoom) {
  const std::tuple<int, int, LONG> steps[] = {
      {10, 4, 0}, {20, 3, WS_VSCROLL}, {9, 8, WS_HSCROLL}, {10, 3, WS_VSCROLL | WS_HSCROLL}, {10, 4, 0}};
  for (const auto& [columns, rows, bars] : steps) {
    MoveWindow(comm, 0, 0, columns * cell.cx, rows * cell.cy, TRUE);
    EXPECT_EQ(BarsOf(comm), bars) << columns << " by " << rows;
  }
}

TEST_F(Sizing, BarsSettleInAWindowTooSmallForThem) {
  Restart(PW_EMULATION_TTY, 3, 1);
  for (int height = 2; height <= cell.cy; height += 2) {
    MoveWindow(comm, 0, 0, 3 * cell.cx, height, TRUE);
    EXPECT_EQ(BarsOf(comm) == 0, height == cell.cy) << height;
  }
}

TEST_F(Sizing, WithoutAnEmulationTheWindowIsAnIconAndRemembersItsSize) {
  const std::pair icon(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
  SetScrollRows(comm, 5);
  MoveWindow(comm, 0, 0, 200, 100, TRUE);
  SetEmulation(comm, PW_EMULATION_NONE);
  EXPECT_EQ(SizeOf(comm), icon);
  EXPECT_EQ(BarsOf(comm), 0);
  MoveWindow(comm, 0, 0, 300, 300, TRUE);
  EXPECT_EQ(SizeOf(comm), icon);
  SetEmulation(comm, PW_EMULATION_TTY);
  EXPECT_EQ(SizeOf(comm), std::pair(200, 100));
  EXPECT_EQ(BarsOf(comm), WS_VSCROLL);
}

TEST_F(Sizing, AutomaticSizesHoldAgainstTheHost) {
  const std::pair<int, int> screen(10 * cell.cx, 4 * cell.cy);
  SetAutoSize(comm, 1, nullptr);
  MoveWindow(comm, 0, 0, 40, 40, TRUE);
  EXPECT_EQ(SizeOf(comm), screen);
  EXPECT_EQ(BarsOf(comm), 0);
  SetScrollRows(comm, 5);
  EXPECT_EQ(SizeOf(comm), std::pair(screen.first + GetSystemMetrics(SM_CXVSCROLL), screen.second));
  EXPECT_EQ(BarsOf(comm), WS_VSCROLL);
  SendMessageA(comm, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), 0);
  EXPECT_NE(SizeOf(comm).second, screen.second);

  const HWND fullSize = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 700, 460, host.Get(), 0, 0, 0);
  SetAutoSize(comm, 2, fullSize);
  EXPECT_NE(SizeOf(comm), SizeOf(host.Get()));
  SetAutoSize(comm, 2, nullptr);
  EXPECT_EQ(SizeOf(comm), SizeOf(host.Get()));
}

TEST_F(MouseSelection, ClickShiftClickAndDrag) {
  Show();
  Print("0123456789abcdef\r\nsecond row\r\nthird row");
  Mouse(WM_LBUTTONDOWN, {0, 5});
  EXPECT_EQ(GetFocus(), comm);
  Mouse(WM_LBUTTONUP, {0, 5});
  Mouse(WM_MOUSEMOVE, {1, 1});
  EXPECT_EQ(GetSelectionStart(comm), 6);
  EXPECT_EQ(GetSelectionLength(comm), 0);
  Mouse(WM_LBUTTONDOWN, {0, 10}, MK_SHIFT);
  EXPECT_EQ(Selected(), "6789a");

  Mouse(WM_LBUTTONDOWN, {2, 4});
  Mouse(WM_MOUSEMOVE, {0, 13});
  EXPECT_EQ(Selected(), "ef\r\nsecond row\r\nthird");
  Mouse(WM_MOUSEMOVE, {2, 7});
  EXPECT_EQ(Selected(), " ro");
  Mouse(WM_LBUTTONDBLCLK, {2, 7});
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MouseSelection, DraggingOutsideScrollsAStepForEachMove) {
  Show();
  PrintLines(30);
  Scroll(WM_VSCROLL, SB_THUMBPOSITION, 0);
  Mouse(WM_LBUTTONDOWN, {0, 3});
  for (int i = 0; i < 2; ++i) Mouse(WM_MOUSEMOVE, {-3, -3});
  EXPECT_EQ(View(), Cell(-2, 0));
  EXPECT_EQ(Selected(), "4\r\n5\r\n6");
  Mouse(WM_MOUSEMOVE, {500, 500});
  EXPECT_EQ(View(), Cell(-1, 1));
  EXPECT_EQ(GetSelectionStart(comm) + GetSelectionLength(comm), 80 * 25 - 1);
}

TEST_F(MouseSelection, AProportionalFontIsMeasured) {
  const UniqueGdiObject<HFONT> proportional(CreateFontA(20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Tahoma"));
  SendMessageA(comm, WM_SETFONT, reinterpret_cast<WPARAM>(proportional.get()), 0);
  const ClientDC dc(comm);
  const ScopedSelection selection(dc.Get(), proportional.get());
  for (const char* text : {"iiiiiiiiii", "WWWWWWWWWW"}) {
    SetContents(comm, text, 10);
    SIZE extent{};
    GetTextExtentPoint32A(dc.Get(), text, 8, &extent);
    SendMessageA(comm, WM_LBUTTONDOWN, 0, MAKELPARAM(extent.cx, 1));
    EXPECT_EQ(GetSelectionStart(comm), 8) << text;
  }
}

}  // namespace
