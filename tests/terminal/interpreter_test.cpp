#include <random>

#include "rig/test_files.h"
#include "terminal/terminal_fixture.h"

namespace {

#define FULL "aaaaaaaaa\r\nbbbbbbbbb\r\nccccccccc\r\nddddddddd"

struct Case {
  std::string input;
  std::string screen;
  Cell cursor;
};

class Interpreters : public TerminalTest {
 protected:
  // Each case is written whole and then, to a new terminal, byte by byte.
  void Check(int emulation, const std::vector<Case>& cases) {
    for (const Case& test : cases) {
      for (const size_t step : {test.input.size(), size_t{1}}) {
        SCOPED_TRACE(testing::PrintToString(test.input) + (step == 1 ? " split" : ""));
        Restart(emulation);
        for (size_t i = 0; i < test.input.size(); i += step) Print(test.input.substr(i, step));
        EXPECT_EQ(Screen(), test.screen);
        EXPECT_EQ(Cursor(), test.cursor);
      }
    }
  }
};

TEST_F(Interpreters, Tty) {
  Check(PW_EMULATION_TTY, {{"ab\ncd\re", "ab|e cd", {1, 1}},
                           {"\bab\b\a", "ab", {0, 1}},
                           {"a\tb\tc", "a       bc", {0, 9}},
                           {"a\v\x7F\xFF" CSI "H\x0Eq", "a\v\x7F\xFF" CSI "Hq", {0, 8}},
                           {"ab\r\ncd\fe", "e", {0, 1}},
                           {FULL "d", "aaaaaaaaa|bbbbbbbbb|ccccccccc|dddddddddd", {3, 9}},
                           {FULL "de", "bbbbbbbbb|ccccccccc|dddddddddd|e", {3, 1}},
                           {"0123456789\ra", "a123456789", {0, 1}},
                           {"0123456789\ba", "01234567a9", {0, 9}},
                           {"0123456789\ta", "012345678a", {0, 9}}});
}

TEST_F(Interpreters, AnsiCursor) {
  Check(PW_EMULATION_ANSI, {{CSI "3;5Ha" CSI "0;0Hb" CSI ";3fc", "b c||    a", {0, 3}},
                            {"a" CSI "5;1H" CSI "1;11H", "a", {0, 1}},
                            {CSI "2B" CSI "4C" CSI "A" CSI "2D" CSI "0A", "", {1, 2}},
                            {CSI "99B" CSI "99Ca" CSI "99A" CSI "99D", "|||         a", {0, 0}},
                            {"0123456789" CSI "Da", "01234567a9", {0, 9}},
                            {"\na" CSI "s" CSI "H" CSI "ub" CSI "S\n" CSI "U", "|ab", {1, 2}},
                            // Numbers that would wrap around to 1, to 2 and to a negative one.
                            {CSI "4294967297B" CSI "2147483648C" CSI "4294967298;1H", "", {3, 9}}});
}

TEST_F(Interpreters, AnsiErasingAndRegions) {
  Check(PW_EMULATION_ANSI,
        {{FULL CSI "2;4H" CSI "J", "aaaaaaaaa|bbb", {1, 3}},
         {FULL CSI "2;4H" CSI "1J", "|   bbbbbb|ccccccccc|ddddddddd", {1, 3}},
         {FULL CSI "2J", "", {0, 0}},
         {FULL CSI "2;4H" CSI "K" CSI "B" CSI "1K" CSI "B" CSI "2K", "aaaaaaaaa|bbb|   cccccc", {3, 0}},
         {FULL CSI "2;3r\n\ne", "aaaaaaaaa|ccccccccc|e|ddddddddd", {2, 1}},
         {FULL CSI "1;2r" CSI "4;1H\n", "bbbbbbbbb||ccccccccc|ddddddddd", {3, 0}},
         {FULL CSI "2;4r" CSI "3;2r" CSI "1;5r\n", "aaaaaaaaa|ccccccccc|ddddddddd", {3, 9}},
         {FULL CSI "2;4r" CSI "r\n", "bbbbbbbbb|ccccccccc|ddddddddd", {3, 9}}});
}

TEST_F(Interpreters, AnsiSequencesThatDoNothing) {
  Check(PW_EMULATION_ANSI, {{"abc\r" CSI "2@" CSI "2P" CSI "2X" CSI "L" CSI "M" CSI "?6h", "abc", {0, 0}},
                            {"ab" ESC "\rc" CSI "1\nd", "cb| d", {1, 2}},
                            {CSI "0000000000000002B", "", {2, 0}},
                            {CSI "00000000000000002Ba", "a", {0, 1}},
                            {CSI "2;000000000000000000000000\ra", "a", {0, 1}},
                            {"\x9BH", "\x9BH", {0, 2}}});
}

TEST_F(Interpreters, Vt52) {
  Check(PW_EMULATION_VT52,
        {{ESC "A" ESC "D" ESC "B" ESC "B" ESC "B" ESC "I" ESC "C" ESC "Ca" ESC "D" ESC "A", "||  a", {1, 2}},
         {ESC "Y\"%a" ESC "Y\x7F\x7F", "||     a", {3, 9}},
         {"\na" ESC "Y\xA1\xA1", "|a", {0, 0}},
         {"0123456789" ESC "Ha" ESC "x", "a123456789", {0, 1}},
         {FULL ESC "Y\"#" ESC "J" ESC "A" ESC "A" ESC "K", "aaa|bbbbbbbbb|ccc", {0, 3}}});
}

TEST_F(Interpreters, Vt100) {
  Check(PW_EMULATION_VT100,
        {{"ab" ESC "7" CSI "3;3Hc" ESC "8d", "abd||  c", {0, 3}},
         {"\n\na" ESC "Db" ESC "E" ESC "E" ESC "Ec" ESC "E", "|b|a|c", {3, 0}},
         {FULL ESC "M", "|aaaaaaaaa|bbbbbbbbb|ccccccccc", {3, 9}},
         {FULL CSI "2;3r" ESC "M", "aaaaaaaaa||bbbbbbbbb|ddddddddd", {1, 0}},
         {ESC "(0ajklmnq\r\ntuvwxyzb" ESC "(Bq", "\xB1\xD9\xBF\xDA\xC0\xC5\xC4|\xC3\xB4\xC1\xC2\xB3<>bq", {1, 9}},
         {ESC ")0q\x0Eq\x0Fq" ESC "#8" ESC "\r", "q\xC4q", {0, 3}},
         {"ab\x9BHc\x9B"
          "2;2Hd",
          "cb| d",
          {1, 2}}});
}

TEST_F(Interpreters, RenditionsChangeTheAttribute) {
  const struct {
    int before;
    const char* parameters;
    int after;
  } cases[] = {{0x1F, "1;33;44", 0x1E}, {0x1F, "31;0", 0x14},  {0x1F, "", 0x17},      {0x17, "1;;31", 0x1F},
               {0x17, "4", 0x1F},       {0x1F, "22", 0x17},    {0x1F, "24", 0x17},    {0x6B, "8", 0x62},
               {0x9F, "30;47", 0xF8},   {0x07, "36;41", 0x43}, {0x07, "35;42", 0x25}, {0x1F, "5;25;7;38;48;90", 0x1F}};
  for (const auto& test : cases) {
    SetColor(comm, test.before);
    Print(Format(CSI "%sm", test.parameters));
    EXPECT_EQ(GetColor(comm), test.after) << test.parameters;
  }
  Print(ESC "7" CSI "31m" ESC "8");
  EXPECT_EQ(GetColor(comm), 0x1F);
}

TEST_F(Interpreters, ModesSwitchTheEchoAndTheWidth) {
  Print("abc" CSI "12l" CSI "1;2r" CSI "?3h\n\n");
  EXPECT_EQ(GetEcho(comm), 1);
  EXPECT_EQ(GetColumns(comm), 132);
  EXPECT_EQ(Screen(), "abc");
  Print(CSI "12h" CSI "?3l" CSI "?3;1h");
  EXPECT_EQ(GetEcho(comm), 0);
  EXPECT_EQ(GetColumns(comm), 80);

  // Without an emulation the change of width takes the planes away in the middle of the write.
  SetEmulation(comm, PW_EMULATION_NONE);
  Print(CSI "?3hdef" CSI "2J");
  EXPECT_EQ(GetContentsLength(comm), 0);
}

TEST_F(Interpreters, UnknownCommandsAreLogged) {
  DeleteLog();
  Print(CSI "E" ESC "x" CSI "P");
  EXPECT_THAT(ReadLog(), testing::HasSubstr("Unhandled character: E"));
  EXPECT_THAT(ReadLog(), testing::HasSubstr("Unhandled escape character: x"));
  EXPECT_THAT(ReadLog(), testing::Not(testing::HasSubstr("character: P")));
}

TEST_F(Interpreters, AnOpenSequenceOutlivesItsEmulation) {
  Print("a" CSI "3");
  SetEmulation(comm, PW_EMULATION_ANSI);
  Print(";3Hb" CSI "1;2");
  SetEmulation(comm, PW_EMULATION_VT52);
  Print("c");
  EXPECT_EQ(Screen(), "a||  bc");
}

TEST_F(Interpreters, SavedCursorsAndRegionsStayInsideAScreenThatShrank) {
  for (const auto& [save, restore] : {std::pair(CSI "s", CSI "u"), std::pair(ESC "7", ESC "8")}) {
    Restart(PW_EMULATION_VT100, 80, 25);
    Print(Format(CSI "2;25r" CSI "25;80H%s" CSI "Ha", save));
    SetColumns(comm, 5);
    SetRows(comm, 3);
    Print(restore);
    EXPECT_EQ(Cursor(), Cell(2, 4));
    Print(CSI "Db\n");
    EXPECT_EQ(Screen(), "a|   b");
  }
  Print(CSI "2;3r");
  SetRows(comm, 1);
  Print("\r\nc" ESC "Md");
  EXPECT_EQ(Screen(), " d");
}

TEST_F(Interpreters, RecordingsOfRealProgramsGiveTheirScreens) {
  std::string story;
  for (int line = 9; line <= 17; ++line) story += Format("|line %d of the story", line);
  const Case recordings[] = {{"ls", "backup.tar  latest     photo.png|docs        notes.txt  run.sh", {2, 0}},
                             {"less", story.substr(1), {9, 0}},
                             {"tput",
                              "Title|first|row 4|row 5|row 6||  \xDA\xC4\xC4\xBF"
                              "bold|||Status",
                              {1, 5}}};
  std::mt19937 random(1);
  for (const Case& test : recordings) {
    std::string bytes = ReadWholeFile(ProjectPath("tests/terminal/recordings/" + test.input + ".bin"));
    Restart(PW_EMULATION_VT100, 40, 10);
    SetContents(comm, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(Screen(), test.screen);
    EXPECT_EQ(Cursor(), test.cursor);

    std::erase(bytes, '\0');  // padding, which TerminalPrintString cannot carry
    for (const unsigned longest : {1, 3, 7, 40}) {
      Restart(PW_EMULATION_VT100, 40, 10);
      for (size_t i = 0, length; i < bytes.size(); i += length) Print(bytes.substr(i, length = 1 + random() % longest));
      EXPECT_EQ(Screen(), test.screen) << "in pieces of up to " << longest;
      EXPECT_EQ(Cursor(), test.cursor);
    }
  }
}

}  // namespace
