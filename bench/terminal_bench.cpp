#include <algorithm>

#include "measuring.h"
#include "terminal/terminal_fixture.h"

namespace {

constexpr int kLineBytes = 82;

// A visible window of 80 by 25 with the focus, full of text.
class Terminal : public TerminalTest {
 protected:
  void Prepare(int scrollRows) {
    Restart(PW_EMULATION_VT100, 80, 25);
    SetScrollRows(comm, scrollRows);
    ShowCells(80, 25);
    Show();
    SetFocus(comm);
    PrintLines(scrollRows + 25);
  }

  // With the messages dispatched after each write, as between two reads of the port.
  double SecondsPerLine(int lines, size_t bytesPerWrite) {
    std::string text;
    for (int line = 0; line < lines; ++line) text += Format("%080d\r\n", line);
    const Stopwatch watch;
    for (size_t i = 0; i < text.size(); i += bytesPerWrite) {
      Print(text.substr(i, bytesPerWrite));
      DispatchWaitingMessages();
    }
    const double seconds = watch.Seconds();
    EXPECT_THAT(Screen(), testing::EndsWith(Format("%080d", lines - 1)));
    return seconds / lines;
  }
};

TEST_F(Terminal, ScrollingText) {
  Prepare(0);
  for (const int bytesPerWrite : {kLineBytes, 1024}) {
    PrintRow(Format("Scrolling text in a visible terminal, %d bytes a write", bytesPerWrite),
             Format("%.0f bytes/s", kLineBytes / SecondsPerLine(1000, bytesPerWrite)), "over 11,520 bytes/s");
  }
}

TEST_F(Terminal, DeepScrollBack) {
  // In turns, and the best of each, so that a busy moment does not count against one of them.
  double best[] = {1e9, 1e9};
  for (int turn = 0; turn < 6; ++turn) {
    Prepare(turn % 2 * 10'000);
    best[turn % 2] = std::min(best[turn % 2], SecondsPerLine(300, kLineBytes));
  }
  PrintRow("A line with 10,000 rows of scroll-back, against none", Format("%.2f times the cost", best[1] / best[0]),
           "1.5 at most");
}

}  // namespace
