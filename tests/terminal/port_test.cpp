// The terminal with a port behind it: received data, echoes, replies and keys.
#include "rig/fake_device.h"
#include "terminal/terminal_fixture.h"

namespace {

// A base of its own, so that these outlive the comm object.
struct Line {
  FakeDevice device;
  Cable cable;
};

class TerminalPort : protected Line, public TerminalTest {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenPort(comm, cable.PortName())); }

  // All that the port has sent since the last call. The mark shows that nothing more is on its way.
  std::string Sent() {
    const int echo = GetEcho(comm);
    SetEcho(comm, 0);
    EXPECT_TRUE(OutputText(comm, "<end>"));
    SetEcho(comm, echo);
    const std::string sent = cable.ReceiveThrough("<end>");
    return sent.substr(0, sent.find("<end>"));
  }

  // As the keyboard does it: the system makes the character.
  void Press(int key) {
    const MSG message{comm, WM_KEYDOWN, static_cast<WPARAM>(key), 1, 0, {}};
    TranslateMessage(&message);
    DispatchMessageA(&message);
    DispatchWaitingMessages();
  }

  void PressWithControl(int key) {
    BYTE keys[256] = {};
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    Press(key);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
  }
};

TEST_F(TerminalPort, ThePumpShowsReceivedDataOnlyWithInputEcho) {
  ASSERT_TRUE(Deliver(cable, comm, "hidden"));
  SetAutoProcess(comm, PW_AUTO_RECEIVE);
  SendMessageA(comm, WM_TIMER, 0, 0);
  EXPECT_EQ(GetInBufferCount(comm), 0);
  EXPECT_EQ(Screen(), "");

  SetInputEcho(comm, 1);
  SetScrollRows(comm, 1000);
  std::string text;
  for (int line = 0; line < 300; ++line) text += Format(CSI "3%dm%d\r\n", line % 8, line);
  cable.Send(text);
  EXPECT_TRUE(WaitUntil([&] { return Screen() == "297|298|299"; }));
  EXPECT_EQ(Split(ScrollBack(), '|').size(), 297U);
}

TEST_F(TerminalPort, InputAndOutputAreEchoedWhenAskedFor) {
  ASSERT_TRUE(Deliver(cable, comm, "-ab\rcOK"));
  EXPECT_TRUE(OutputText(comm, "-"));
  TakeInput(comm, 1);
  SetEcho(comm, 1);
  SetInputEcho(comm, 1);
  EXPECT_TRUE(OutputText(comm, "out\r\n"));
  TakeInput(comm, 1);
  char line[10];
  SetInputTimeOut(comm, kPatience);
  GetLineInput(comm, line, 9);
  Print("\r\n");
  DiscardUntilLookUp(comm, "OK\0");
  EXPECT_EQ(Screen(), "out|ab|cOK");
}

TEST_F(TerminalPort, TextFromTheScreenIsSentAsTheHostGaveItThoughTheEchoOverwritesIt) {
  SetEcho(comm, 1);
  Print("\fhello" CSI "H");
  EXPECT_EQ(Output(comm, GetTextAt(comm, 1, 0), 4), 1);
  EXPECT_EQ(Sent(), "ello");
  EXPECT_EQ(Screen(), "elloo");
  Print(CSI "4;8HATZ" CSI "4;9H");
  EXPECT_EQ(OutputModem(comm, GetTextAt(comm, 7, 3)), 1);
  EXPECT_EQ(Sent(), "ATZ");
  SetModemOptions(comm, "Name\tATZ^M\tATDT\tATDP\tATS0=2^M\t+++ATH0^M");
  SetDialTimeOut(comm, 1);
  Print(CSI "4;1H5551234567" CSI "4;1H");
  EXPECT_EQ(Dial(comm, GetTextAt(comm, 0, 3)), PW_DIAL_TIMEOUT);
  EXPECT_EQ(Sent(), "ATDT5551234567\r\r");
}

TEST_F(TerminalPort, RequestsAreAnsweredWithoutEcho) {
  SetEcho(comm, 1);
  Print(CSI "6n" CSI "3;7H" CSI "6n" CSI "5n" CSI "1c" CSI "c" CSI "n");
  EXPECT_EQ(Sent(), CSI "1;1R" CSI "3;7R" CSI "0n" CSI "?1;2c" CSI "?1;2c");
  SetEmulation(comm, PW_EMULATION_VT52);
  Print(ESC "Z");
  EXPECT_EQ(Sent(), CSI "?1;2c");
  EXPECT_EQ(Screen(), "");

  SetPortOpen(comm, 0, nullptr);
  Print(ESC "Z");
  SetUp();
  EXPECT_EQ(Sent(), "");
}

TEST_F(TerminalPort, TheHandlerOfAnErrorThatAReplyFindsMayDoAnything) {
  const std::pair<std::function<void()>, const char*> handlers[] = {{[&] { Print(CSI "2;1Hc" CSI "5n"); }, "ab|c"},
                                                                    {[&] { SetColumns(comm, 1); }, "a"},
                                                                    {[&] { DestroyCommObject(comm); }, ""}};
  for (const auto& [handler, screen] : handlers) {
    host.events.clear();
    host.onEvent = [action = handler](int) { action(); };
    device.errors = CE_FRAME;
    Print("\fa" CSI "6nb" CSI "c");
    EXPECT_THAT(host.events, testing::ElementsAre(PW_ERROR_FRAMING));
    EXPECT_EQ(Screen(), screen);
  }
}

TEST_F(TerminalPort, KeysSendTheirSequences) {
  const auto pressAll = [&] {
    for (const int key : std::initializer_list<int>{'A', VK_BACK, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_F1, VK_F2,
                                                    VK_F3, VK_F4, VK_F5, VK_HOME, VK_RETURN}) {
      Press(key);
    }
    PressWithControl(VK_HOME);
    PressWithControl('H');
    return Sent();
  };
  const std::string common = "a\b" CSI "D" CSI "A" CSI "C" CSI "B" ESC "OP" ESC "OQ" ESC "OR" ESC "OS\r";
  SetAutoProcess(comm, PW_AUTO_RECEIVE);
  EXPECT_EQ(pressAll(), "");
  SetAutoProcess(comm, PW_AUTO_KEYS);
  EXPECT_EQ(pressAll(), common + CSI "2J\b");
  SetEmulation(comm, PW_EMULATION_VT52);
  EXPECT_EQ(pressAll(), common + "\b");
  SetEmulation(comm, PW_EMULATION_TTY);
  EXPECT_EQ(pressAll(), "a\b\r\b");
  EXPECT_EQ(Screen(), "");
}

TEST_F(TerminalPort, TheApplicationKeypadSendsASequenceAndTheDigit) {
  SetAutoProcess(comm, PW_AUTO_BOTH);
  for (const char* mode : {ESC "=", ESC ">"}) {
    Print(mode);
    for (const int digit : {0, 9}) {
      SendMessageA(comm, WM_KEYDOWN, VK_NUMPAD0 + digit, 1);
      SendMessageA(comm, WM_CHAR, '0' + digit, 1);
    }
  }
  EXPECT_EQ(Sent(), ESC "?p0" ESC "?y909");
}

TEST_F(TerminalPort, PagingGoesBackAndEscapeReturnsWithoutBeingSent) {
  SetScrollRows(comm, 20);
  ShowCells(10, 4);
  PrintLines(20);
  SetAutoProcess(comm, PW_AUTO_BOTH);
  for (const int mode : {2, 4}) {
    SetAutoScroll(comm, mode);
    for (const int key : {VK_PRIOR, VK_PRIOR, VK_PRIOR, VK_NEXT}) Press(key);
    EXPECT_EQ(View(), Cell(-8, 0));
    Press(VK_ESCAPE);
    EXPECT_EQ(View(), Cell(0, 0));
    EXPECT_EQ(Sent(), "") << mode;
  }
  Press(VK_ESCAPE);
  EXPECT_EQ(Sent(), ESC);
}

TEST_F(TerminalPort, TypedKeysAreEchoedEvenWithThePortClosed) {
  SetAutoProcess(comm, PW_AUTO_KEYS);
  SetEcho(comm, 1);
  Press('A');
  EXPECT_EQ(Sent(), "a");
  SetPortOpen(comm, 0, nullptr);
  Press(VK_DOWN);
  Press('B');
  EXPECT_EQ(Screen(), "a| b");
}

TEST_F(TerminalPort, AHandlerMayDestroyTheObjectDuringAKey) {
  SetAutoProcess(comm, PW_AUTO_KEYS);
  SetEcho(comm, 1);
  host.onEvent = [&](int) { DestroyCommObject(comm); };
  device.errors = CE_BREAK;
  SendMessageA(comm, WM_CHAR, 'a', 1);
  EXPECT_FALSE(IsWindow(comm));
}

}  // namespace
