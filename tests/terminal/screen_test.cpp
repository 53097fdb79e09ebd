// The screen's settings, its text, the selection as a host sets it, and the capture file.
#include <climits>

#include "rig/test_files.h"
#include "terminal/terminal_fixture.h"

namespace {

using ScreenSettings = TerminalTest;
using ScreenText = TerminalTest;

TEST_F(ScreenSettings, ANewObjectHasDefaultsButNoScreen) {
  comm = CreateCommObject(nullptr);
  const std::pair<decltype(&GetRows), int> defaults[] = {
      {GetEmulation, 0},   {GetColumns, 80},       {GetRows, 25},       {GetScrollRows, 0}, {GetColor, 0x1F},
      {GetBackspace, 1},   {GetEndOfLineMode, 0},  {GetAutoScroll, 4},  {GetAutoSize, 0},   {GetColorFilter, 0},
      {GetCaptureMode, 0}, {GetContentsLength, 0}, {GetCursorColumn, 0}};
  Print("lost");
  for (const auto& [getter, value] : defaults) EXPECT_EQ(getter(comm), value);
  EXPECT_STREQ(GetTextAt(comm, 0, 0), "");
  EXPECT_EQ(SendMessageA(comm, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(GetStockObject(SYSTEM_FONT)));
  EXPECT_EQ(GetLookUpSeparator(comm), 0);
  SetEmulation(comm, PW_EMULATION_TTY);
  EXPECT_EQ(GetLookUpSeparator(comm), '|');
  EXPECT_EQ(GetContentsLength(comm), 50);

  DestroyCommObject(comm);
  for (const auto& [getter, value] : defaults) EXPECT_EQ(getter(comm), 0);
  EXPECT_STREQ(GetTextAt(comm, 0, 0), "");
  EXPECT_EQ(SetCaptureFilename(comm, ""), 0);
}

TEST_F(ScreenSettings, SizesThatAreInvalidOrOverflowAreRefused) {
  SetScrollRows(comm, 1);
  Print("a\r\nb\n\n\n");
  for (const int size : {0, -1, 65535, 1 << 30, (1 << 30) + 1, INT_MAX, INT_MIN}) {
    SetColumns(comm, size);
    SetRows(comm, size);
    EXPECT_EQ(Cell(GetRows(comm), GetColumns(comm)), Cell(4, 10)) << size;
  }
  for (const int rows : {-1, 429'496'730, 170'000'000 /* no memory */, INT_MAX}) {
    EXPECT_EQ(SetScrollRows(comm, rows), -1) << rows;
  }
  EXPECT_EQ(ScrollBack() + Screen(), "ab");

  SetRows(comm, 1);
  SetColumns(comm, 65535);
  EXPECT_EQ(GetColumns(comm), 10);
  SetColumns(comm, 65534);
  EXPECT_EQ(GetColumns(comm), 65534);
}

TEST_F(ScreenSettings, ResizingKeepsTheTopLeftAndTheScrollBack) {
  SetScrollRows(comm, 2);
  Print("lost\r\nolder\r\nnewer\r\n0123456789\r\nabcdefghij\r\n\nend");
  Select(0, 5);
  SetColumns(comm, 3);
  SetRows(comm, 2);
  EXPECT_EQ(Cursor(), Cell(1, 2));
  EXPECT_EQ(GetSelectionLength(comm), 0);
  SetColumns(comm, 20);
  EXPECT_EQ(Screen(), "012|abc");
  EXPECT_EQ(SetScrollRows(comm, 2), 0);
  EXPECT_EQ(ScrollBack(), "old|new");
  EXPECT_EQ(SetScrollRows(comm, 3), 0);
  EXPECT_EQ(GetScrollContentsLength(comm), 0);
}

TEST_F(ScreenSettings, TheScreenOutlivesItsEmulationUntilItIsResized) {
  Print("a");
  SetEmulation(comm, PW_EMULATION_NONE);
  Print(ESC "Eb");
  SetEmulation(comm, PW_EMULATION_ANSI);
  EXPECT_EQ(Screen(), "a|b");
  SetEmulation(comm, PW_EMULATION_NONE);
  SetRows(comm, 4);
  SetEmulation(comm, PW_EMULATION_ANSI);
  EXPECT_EQ(Screen(), "");
}

TEST_F(ScreenSettings, EndOfLineModes) {
  const char* const screens[][2] = {
      {"abc|d", "|abc|d"}, {"abd", "||abd"}, {"dbc", "d||abc"}, {"abc|d", "d||abc"}, {"abc", "||abc"}};
  for (int mode = 0; mode < std::ssize(screens); ++mode) {
    for (const bool onLastRow : {false, true}) {
      Restart(PW_EMULATION_TTY, 3, 3);
      SetEndOfLineMode(comm, mode);
      Print(onLastRow ? "\n\nabcd" : "abcd");
      EXPECT_EQ(Screen(), screens[mode][onLastRow]) << mode;
    }
  }
}

TEST_F(ScreenSettings, TheHostPlacesTheCursorOnlyOnTheScreen) {
  Print("0123456789");
  SetCursorRow(comm, 2);
  SetCursorColumn(comm, 3);
  for (const int outside : {-1, 10}) SetCursorColumn(comm, outside);
  for (const int outside : {-1, 4}) SetCursorRow(comm, outside);
  SetBackspace(comm, 0);
  Print("ab\b");
  EXPECT_EQ(Screen(), "0123456789||   a");
}

TEST_F(ScreenSettings, TranslationReplacesAndHides) {
  unsigned char table[256] = {};
  GetTranslationTable(comm, table);
  table['a'] = 'B';
  table['b'] = 0;
  table['c'] = 7;
  table[196] = '-';
  SetTranslationTable(comm, table);
  Print("abcd\x0Eq");
  EXPECT_EQ(Screen(), "Bd-");
}

TEST_F(ScreenSettings, ScriptsPrintColourAndClear) {
  qorvPrint(comm, "old");
  qorvClearScreen(comm);
  qorvPrint(comm, "new");
  qorvColor(comm, 30, 17);
  EXPECT_EQ(Screen(), "new");
  EXPECT_EQ(GetColor(comm), 0x1E);
}

TEST_F(ScreenText, TheScrollBackKeepsTheNewestRows) {
  SetScrollRows(comm, 5);
  PrintLines(5);
  EXPECT_EQ(TextFrom(GetScrollContents), "0\r\n1\r\n");
  SetContents(comm, "abcdef", 3);
  EXPECT_EQ(TextFrom(GetScrollContents), "1\r\n2\r\n3\r\n4\r\n\r\n");
  EXPECT_EQ(Screen(), "abc");
  EXPECT_EQ(Cursor(), Cell(0, 3));
  PrintLines(20);
  EXPECT_EQ(ScrollBack(), "12|13|14|15|16");
}

TEST_F(ScreenText, TextAtACellRunsOnAcrossRows) {
  Print("0123456789abc");
  EXPECT_EQ(std::string(GetTextAt(comm, 8, 0), 6), "89abc ");
  for (const Cell at : {Cell(-1, 0), Cell(0, -1), Cell(4, 0), Cell(0, 10)}) {
    EXPECT_STREQ(GetTextAt(comm, at.column, at.row), "");
  }
  SetContents(comm, GetTextAt(comm, 8, 0), 4);
  EXPECT_EQ(Screen(), "89ab");
}

TEST_F(ScreenText, ASmallBufferGetsWholeRows) {
  Print("abc\r\nde\r\nf");
  Select(1, 20);
  const std::tuple<decltype(&GetContents), int, std::string> cases[] = {
      {GetContents, 5, ""},      {GetContents, 9, "abc\r\n"},           {GetContents, 10, "abc\r\nde\r\n"},
      {GetSelectionText, 4, ""}, {GetSelectionText, 9, "bc\r\nde\r\n"}, {GetSelectionText, 10, "bc\r\nde\r\nf"}};
  for (const auto& [function, size, text] : cases) {
    std::string buffer(20, '#');
    EXPECT_EQ(function(comm, buffer.data(), size), std::ssize(text));
    EXPECT_EQ(buffer, text + '\0' + std::string(19 - text.size(), '#'));
  }
  char untouched = '#';
  EXPECT_EQ(GetContents(comm, &untouched, 0), 0);
  EXPECT_EQ(untouched, '#');
}

TEST_F(ScreenText, TextsLongerThan64KAreWhole) {
  constexpr int kRows = 810;
  Restart(PW_EMULATION_TTY, 80, kRows);
  SetScrollRows(comm, kRows);
  std::string text;
  for (int row = 0; row < kRows; ++row) text += Format("%080d\r\n", row);
  Print(text.substr(0, text.size() - 2));
  Select(0, 80 * kRows - 1);
  EXPECT_EQ(GetContentsLength(comm), 82 * kRows);
  EXPECT_TRUE(TextFrom(GetContents) == text);
  EXPECT_TRUE(Selected() == text.substr(0, text.size() - 3));
  Print("\f");
  EXPECT_EQ(GetScrollContentsLength(comm), 82 * kRows);
  EXPECT_TRUE(TextFrom(GetScrollContents) == text);
}

TEST_F(ScreenText, SelectionPositionsOutsideTheScreenAreIgnored) {
  Print("abc\r\ndefgh");
  Select(5, 7);
  for (const int position : {-1, 41, INT_MAX}) SetSelectionStart(comm, position);
  for (const int length : {-1, 35, INT_MAX}) SetSelectionLength(comm, length);
  EXPECT_EQ(GetSelectionStart(comm), 5);
  EXPECT_EQ(GetSelectionLength(comm), 7);
  EXPECT_EQ(Selected(), "\r\nde");
  SetSelectionStart(comm, 40);
  EXPECT_EQ(GetSelectionStart(comm), 30);
  EXPECT_EQ(GetSelectionLength(comm), 0);
}

TEST_F(ScreenText, TheSelectionFollowsItsTextAndNeverLeavesTheScrollBack) {
  SetScrollRows(comm, 3);
  Print("abcdefgh\r\nijkl\n\n");
  Select(5, 7);
  Print("\n\n");
  EXPECT_EQ(GetSelectionStart(comm), -15);
  EXPECT_EQ(Selected(), "fgh\r\nij");
  SetSelectionLength(comm, 2);
  EXPECT_EQ(Selected(), "fg");
  SetSelectionLength(comm, 7);
  Print("\n\n\n");
  EXPECT_EQ(GetSelectionLength(comm), 0);

  SetSelectionLength(comm, 35);
  SetScrollRows(comm, 0);
  EXPECT_GE(GetSelectionStart(comm), 0);
  EXPECT_EQ(Selected(), "");
}

TEST_F(ScreenText, CopyingReplacesAllThatWasOnTheClipboard) {
  ASSERT_TRUE(OpenClipboard(host.Get()));
  EmptyClipboard();
  const HGLOBAL old = GlobalAlloc(GHND, 8);
  wcscpy(static_cast<wchar_t*>(GlobalLock(old)), L"old");
  GlobalUnlock(old);
  SetClipboardData(CF_UNICODETEXT, old);
  Print("abc\r\nde");
  Select(1, 11);
  EXPECT_EQ(CopySelectionToClipboard(comm), 0) << "while another window has the clipboard open";
  CloseClipboard();

  ASSERT_TRUE(WaitUntil([&] { return CopySelectionToClipboard(comm) == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return OpenClipboard(host.Get()) != FALSE; }));
  EXPECT_STREQ(static_cast<const wchar_t*>(GlobalLock(GetClipboardData(CF_UNICODETEXT))), L"bc\r\nde");
  CloseClipboard();
}

class Capture : public TerminalTest {
 protected:
  TempFolder folder;
  std::string path = folder.Path("capture.txt");
};

TEST_F(Capture, EachModeRecordsItsOwn) {
  const std::string input = CSI "1;31ma \r\nb\n\n\n\fc";
  const std::string expected[] = {"a \r\nb\n\n\n\fc", input,
                                  "a\r\n"
                                  "b\r\n\r\n\r\n\r\n"
                                  "c\r\n\r\n\r\n\r\n",
                                  ""};
  for (int mode = 0; mode < std::ssize(expected); ++mode) {
    Restart();
    DeleteFileA(path.c_str());
    SetCaptureMode(comm, mode);
    ASSERT_EQ(SetCaptureFilename(comm, path.c_str()), 1);
    Print(input);
    DestroyCommObject(comm);
    EXPECT_EQ(ReadWholeFile(path), expected[mode]) << mode;
  }
}

TEST_F(Capture, ARegionRecordsOnlyTheRowsThatLeaveTheTopOfTheScreen) {
  const std::string belowATitle = "title" CSI "2;4r" CSI "2;1Ha\r\nb\r\nc";
  const std::string aboveAStatusLine = CSI "4;1Hstatus" CSI "1;3r" CSI "Ha\r\nb\r\nc";
  const struct {
    std::string input;
    int selectionStart;
    int selectionLength;
    const char* scrollBack;
    const char* capture;
    int selectionMovedTo;
  } cases[] = {{belowATitle, 0, 5, "", "title|c|d|e", 0},
               {belowATitle, 30, 1, "", "title|c|d|e", 10},
               {aboveAStatusLine, 30, 6, "a|b", "a|b|c|d|e|status", 30},
               {aboveAStatusLine, 20, 1, "a|b", "a|b|c|d|e|status", 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::PrintToString(test.input) + Format(" at %d", test.selectionStart));
    Restart();
    SetScrollRows(comm, 5);
    DeleteFileA(path.c_str());
    SetCaptureMode(comm, PW_CAPTURE_VISIBLE);
    ASSERT_EQ(SetCaptureFilename(comm, path.c_str()), 1);
    Print(test.input);
    Select(test.selectionStart, test.selectionLength);
    const std::string selected = Selected();
    Print("\r\nd\r\ne");
    EXPECT_EQ(ScrollBack(), test.scrollBack);
    EXPECT_EQ(GetSelectionStart(comm), test.selectionMovedTo);
    EXPECT_EQ(Selected(), selected);
    DestroyCommObject(comm);
    EXPECT_EQ(Barred(ReadWholeFile(path)), test.capture);
  }
}

TEST_F(Capture, AppendsAndKeepsOtherWritersOutUntilTheNextName) {
  WriteWholeFile(path, "old ");
  ASSERT_EQ(SetCaptureFilename(comm, path.c_str()), 1);
  Print("new");
  const HWND other = CreateCommObject(host.Get());
  EXPECT_EQ(SetCaptureFilename(other, path.c_str()), 0);
  SetCaptureMode(comm, PW_CAPTURE_VISIBLE);
  EXPECT_EQ(SetCaptureFilename(comm, folder.Path("missing/capture.txt").c_str()), 0);
  Print("lost\f");

  // Binary capture needs no screen.
  SetCaptureMode(other, PW_CAPTURE_BINARY);
  EXPECT_EQ(SetCaptureFilename(other, path.c_str()), 1);
  TerminalPrintString(other, "raw");
  EXPECT_EQ(SetCaptureFilename(other, nullptr), 1);
  EXPECT_EQ(ReadWholeFile(path), "old newnew\r\n\r\n\r\n\r\nraw");
}

}  // namespace
