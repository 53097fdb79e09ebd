// Data in and out: the blocking members, the screen's text, the host-screen members and the script extension.
#include "control/fixture/control_fixture.h"
#include "platform/format.h"
#include "rig/hayes_modem.h"

namespace {

using namespace std::string_literals;
using testing::HasSubstr;
using testing::Not;

// Bounds a wait that is meant to end through data, so that a failing run still comes to an end.
constexpr int kLongWait = kPatience;
constexpr char kCannotWrite[] = "800A0000 Cannot write to the communications port.";

using Input = OpenControlTest;

TEST_F(Input, TakesWhatInputLenAndInputModeSay) {
  EXPECT_EQ(Get("Input").vt, VT_BSTR);
  // The s suffix keeps the zero byte in the string; a plain literal would end at "ab". InputLen 4
  // then takes exactly "ab", the zero and 0xE9, which must come out as one wide character, U+00E9.
  Deliver("ab\0\xE9-rest"s);
  Set("InputLen", 4);
  const Variant text = Get("ComInput");
  EXPECT_EQ(WideTextOf(text.bstrVal), L"ab\0\u00E9"s);

  Set("InputMode", InputMode_Binary);
  Set("InputLen", 10);
  // Five bytes are left while InputLen asks for ten, so the first read gives "-rest" once the
  // time-out has run out. The second finds nothing and must still give a byte array, an empty one.
  Set("InTimeOut", 50);
  for (const char* expected : {"-rest", ""}) {
    const Variant bytes = Get("Input");
    ASSERT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(BytesOfArray(bytes.parray), expected);
  }
}

TEST_F(Input, OnlyACountOfZeroDiscards) {
  Deliver("abc");
  // Three bytes are waiting. A count of 5 neither discards nor changes them; 0 empties the buffer.
  Set("InBufferCount", 5);
  EXPECT_EQ(Number("InBufferCount"), 3);
  Set("InBufferCount", 0);
  EXPECT_EQ(Number("InBufferCount"), 0);
}

TEST_F(Input, WaitEndsWithTheDataAShutDownOrTheCommObject) {
  Set("InputLen", 3);
  // No test run lasts this long, so a return proves that the ending did it. The value also sits at
  // the edge of the range, where a deadline summed up in 32 bits would wrap into the past.
  Set("InTimeOut", INT_MAX);
  const std::pair<std::function<void()>, const char*> endings[] = {
      {[&] { cable.Send("abc"); }, "abc"}, {[&] { Set("ShutDown", true); }, ""}, {[&] { Host(); }, ""}};
  for (const auto& [end, expected] : endings) {
    // The second ending leaves ShutDown set, which would spoil the wait for the third.
    Set("ShutDown", false);
    // Has to be in place before the read on the next line, which blocks this thread until the
    // ending has happened.
    const WhenReady ending = DuringWait(end);
    EXPECT_EQ(Text("Input"), expected);
    EXPECT_TRUE(ending.HasRun());
    EXPECT_FALSE(Flag("Busy"));
  }
}

TEST_F(Input, WaitLeavesAQuitMessageToTheHost) {
  Set("InputLen", 3);
  Set("InTimeOut", INT_MAX);
  const WhenReady quit = DuringWait([&] {
    // Posted while the member is waiting. If the wait swallowed the message, the host would go on
    // running after it had been told to quit, so it must still be in the queue afterwards, with
    // its exit code.
    PostQuitMessage(42);
    cable.Send("abc");
  });
  EXPECT_EQ(Text("Input"), "abc");
  // If the queue runs dry without a WM_QUIT, this holds the last message dispatched, or zeros, and
  // the check of its kind fails.
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT) DispatchMessageA(&message);
  EXPECT_EQ(message.message, UINT{WM_QUIT});
  EXPECT_EQ(message.wParam, 42U);
}

TEST_F(Input, IsRefusedWhileReceivingIsAutomatic) {
  Set("AutoReceive", true);
  for (const char* member : {"Input", "LineInput", "InitModem", "InitModemForAnswer"}) {
    EXPECT_EQ(ErrorOfGet(member), Format("800A0005 Cannot access the %s property while AutoReceive is True.", member));
  }
  // LookUp raises no error here, unlike the members above: it answers -1, the same as when none of
  // its texts is found.
  EXPECT_EQ(Number("LookUp"), -1);
  // A refusal must not leave the control marked as busy, or later blocking members would be turned
  // away too.
  EXPECT_FALSE(Flag("Busy"));
}

TEST_F(Input, OneBlockingMemberRunsAtATime) {
  Set("InTimeOut", kLongWait);
  // The message names LineInput, the member that is running, and not the one that was refused.
  const auto refusal = [](const char* member) {
    return Format("800A0005 Cannot access the %s property until the LineInput property has returned.", member);
  };
  // These calls enter the control again from inside LineInput's wait. If one of them went ahead,
  // it could take the bytes that LineInput is waiting for.
  const WhenReady intruders = DuringWait([&] {
    for (const char* member : {"Input", "LineInput", "LookUp", "InitModem"}) {
      EXPECT_EQ(ErrorOfGet(member), refusal(member));
    }
    for (const char* member : {"OutputLine", "OutputModem"}) EXPECT_EQ(ErrorOfSet(member, "x"), refusal(member));
    cable.Send("one\r\ntwo");
    // It could never read its key from here.
    ASSERT_TRUE(WaitUntil([&] { return Number("InBufferCount") == 8; }));
    EXPECT_EQ(Text("HostInput", {5}), "");
  });
  // LineInput takes the carriage return with the line but does not return it. The line feed stays
  // behind and opens the next read.
  EXPECT_EQ(Text("LineInput"), "one");
  EXPECT_EQ(Text("Input"), "\ntwo");
}

TEST_F(Input, LookUpWaitsForOneOfItsTexts) {
  Set("LookUpTimeOut", kLongWait);
  Set("LookUpText", "CONNECT|BUSY");
  // The comparison ignores case: "busy" matches the second text, index 1, although CONNECT comes
  // first in the list. The search stops there and leaves the rest for the calls below.
  cable.Send("..busy..CONNECT|BUSY.....");
  EXPECT_EQ(Number("LookUp"), 1);

  // Without a separator the whole of "CONNECT|BUSY" is one text, so its index is 0. LookUpInput
  // gives what was read up to and including the match.
  Set("LookUpSeparator", "");
  Set("LookUpInputLen", 20);
  EXPECT_EQ(Number("LookUp"), 0);
  EXPECT_EQ(Text("LookUpInput"), "..CONNECT|BUSY");

  for (const int length : {3, -7}) {
    Set("LookUpInputLen", length);
    EXPECT_EQ(Number("LookUp"), -1);
    EXPECT_EQ(Text("LookUpInput"), "...");
  }
}

TEST_F(Input, ModemMembersSendTheirCommands) {
  // Plays the modem at the far end, so it must exist before the members run. The commands are
  // checked as a subset, because a member may send others as well.
  const HayesModem modem(cable, device);
  EXPECT_TRUE(Flag("InitModem"));
  EXPECT_TRUE(Flag("InitModemForAnswer"));
  EXPECT_THAT(modem.Commands(), testing::IsSupersetOf({"ATX4E1V1S7=60&C1", "ATS0=2"}));
}

using Sending = OpenControlTest;

TEST_F(Sending, TakesStringsNumbersAndBytes) {
  Variant bytes(ByteArray("\0\xFF"s));
  // Moves the array's first index from 0 to 5. Code that reads its elements from index 0 would
  // miss the data.
  bytes.parray->rgsabound[0].lLbound = 5;
  Set("Output", bytes);
  Set("Output", "a\0b"s);
  Set("Output", "");
  // A number goes out as its decimal digits "65", not as the character with that code, "A".
  Set("Output", 65);
  Set("OutputLine", "ATZ");
  Set("OutputModem", "AT^M");
  Get("HostPrint", {"hello"});
  Get("HostLocate", {5, 10});
  // Colour 12 is 8 + 4: red, sent as 31, with the 8 sent as ";1" for bright. As a background, 9 is
  // 8 + 1: blue, sent as 44, and its brightness is dropped.
  Get("HostColor", {12, 0});
  Get("HostColor", {3, 9});
  Get("HostCLS");
  EXPECT_EQ(cable.ReceiveThrough("[2J"),
            "\0\xFF"s + "a\0b65ATZ\rAT\rhello\x1B[5;10H\x1B[0;31;40;1m\x1B[0;36;44m\x1B[2J"s);
}

TEST_F(Sending, SaysWhatItCouldNotSend) {
  Variant table, null;
  SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 0}};
  table.vt = VT_ARRAY | VT_UI1;
  table.parray = SafeArrayCreate(VT_UI1, 2, bounds);
  null.vt = VT_NULL;
  EXPECT_EQ(ErrorOfSet("Output", table), "80070057 Output only accepts one-dimensional byte arrays or strings.");
  EXPECT_EQ(ErrorOfSet("Output", null), "800A000D Type mismatch.");

  // The same 20000 characters give a different error for each member: Output reports a failed
  // write, OutputLine a full buffer.
  const std::string tooMuch(20000, 'x');
  const char full[] = "800A0000 The OutputBuffer is full.  Increase the value of the OutTimeOut property.";
  EXPECT_EQ(ErrorOfSet("Output", tooMuch), kCannotWrite);
  EXPECT_EQ(ErrorOfSet("OutputLine", tooMuch), full);

  Set("PortOpen", false);
  // On a closed port Output does not even look at its value: the table that was refused above now
  // passes without an error. OutputModem and HostPrint do report a failure.
  EXPECT_EQ(ErrorOfSet("Output", table), "");
  EXPECT_EQ(ErrorOfSet("OutputLine", "x"), "");
  EXPECT_EQ(ErrorOfSet("OutputModem", "x"), full);
  EXPECT_EQ(ErrorOfGet("HostPrint", {"x"}), kCannotWrite);
}

TEST_F(Sending, TextIsWholeInACodePageOfTwoBytes) {
  // Makes each conversion use code page 932, whatever the system's own is. There U+3042 takes two
  // bytes, so 1000 characters become 2000 bytes, and a buffer sized by the number of characters
  // would cut the text in half.
  const auto japanese =
      HOOK_IMPORT(WideCharToMultiByte, [](UINT, auto... rest) { return WideCharToMultiByte(932, rest...); });
  const Variant text(Bstr(std::wstring(1000, L'\u3042')));
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "\x82\xA0";
  Set("Output", text);
  Get("HostPrint", {text});
  Set("OutputLine", text);
  EXPECT_EQ(cable.ReceiveThrough("\r"), expected + expected + expected + "\r");
}

using HostInput = OpenControlTest;

TEST_F(HostInput, EditsAndEchoesALine) {
  // The key read takes 0xE9 as a positive number and echoes nothing. Then the backspace on an
  // empty line rings the bell, "abc" is echoed, "d" exceeds the limit of 3 and is dropped, the
  // next backspace rubs out "c" with "\b \b", and "x" takes its place.
  cable.Send("\xE9\babcd\bx\r");
  EXPECT_EQ(Number("HostInputKey"), 0xE9);
  EXPECT_EQ(Text("HostInput", {3}), "abx");
  EXPECT_EQ(cable.ReceiveThrough("x"), "\aabc\b \bx");
}

TEST_F(HostInput, TakesWhatIsTypedFromATerminalThatReceivesByItself) {
  Set("AutoReceive", true);
  {
    const WhenReady typing = DuringWait([&] { cable.Send("\xE9"); });
    EXPECT_EQ(Number("HostInputKey"), 0xE9);
  }
  {
    const WhenReady typing = DuringWait([&] { cable.Send("abc\r"); });
    EXPECT_EQ(Text("HostInput", {9}), "abc");
  }
  EXPECT_EQ(cable.Receive(3), "abc");
  // Once the members have returned, the terminal must show incoming data by itself again.
  cable.Send("after");
  EXPECT_TRUE(WaitUntil([&] { return Text("Contents").find("after") != std::string::npos; }));
}

TEST_F(HostInput, EndsAfterThirtySilentSecondsOrWithThePort) {
  FakeClock clock;
  Deliver("ab");
  // "ab" has no carriage return and is shorter than 9, so silence alone can end the line. What was
  // typed so far is still returned.
  const WhenReady silence = DuringWait([&] { clock.Advance(30000); });
  EXPECT_EQ(Text("HostInput", {9}), "ab");
  // Closing the port ends a key read as well, with 0 for no key.
  const WhenReady closing = DuringWait([&] { Set("PortOpen", false); });
  EXPECT_EQ(Number("HostInputKey"), 0);
}

TEST_F(HostInput, PasswordLeavesNoTrace) {
  const std::string capture = TempFolder().Path("capture");
  Set("CaptureFilename", capture);
  Set("CaptureMode", Capture_Binary);
  // Switches on the ways in which input could be repeated or recorded, so that a password would
  // show up in one of them.
  for (const char* name : {"CommEcho", "Echo", "InputEcho", "TracelyInput", "TracelyOutput", "TracelyProperties"}) {
    Set(name, true);
  }
  StartLog();
  for (const bool isAutomatic : {false, true}) {
    Set("AutoReceive", isAutomatic);
    // In the automatic round "after" follows the password directly. It must be echoed, shown,
    // captured and logged as usual, so the hiding has to stop right at the carriage return.
    const WhenReady typing = DuringWait([&] { cable.Send(isAutomatic ? "@@@@\rafter" : "@@@@\r"); });
    EXPECT_EQ(Text("HostInputPassword", {8}), "@@@@");
    EXPECT_EQ(cable.Receive(4), "****");
  }
  EXPECT_EQ(cable.ReceiveThrough("after"), "after");
  Set("CaptureFilename", "");
  // Finding "after" proves that each record was really being kept; without it, a missing "@" would
  // prove nothing.
  for (const std::string& trace : {Text("Contents"), ReadWholeFile(capture), ReadLog()}) {
    EXPECT_THAT(trace, Not(HasSubstr("@")));
    EXPECT_THAT(trace, HasSubstr("after"));
  }
}

using Screen = ControlTest;

TEST_F(Screen, ShowsAndGivesText) {
  Set("Columns", 4);
  Set("Rows", 3);
  Set("Contents", "ab");
  Set("DisplayLine", "c");
  Set("Display", "de");
  EXPECT_EQ(Text("Contents"), "abc\r\nde\r\n\r\n");
  // Row 1 and column 2, both counted from 0, packed into one number.
  EXPECT_EQ(Number("CursorRow") * 10 + Number("CursorColumn"), 12);
  // Column 1, row 0, five cells. Unlike Contents, this gives the blank cells and no line ends:
  // "bc" and a blank from the first row, then "de" from the second. The next call asks for 999 and
  // gets the 7 cells that are left.
  EXPECT_EQ(Text("ContentsAt", {1, 0, 5}), "bc de");
  EXPECT_EQ(Text("ContentsAt", {1, 1, 999}), "e      ");
  for (const auto& outside : {std::vector<Value>{4, 0, 1}, {0, 3, 1}, {-1, 1, 1}, {0, 0, -1}}) {
    EXPECT_EQ(Text("ContentsAt", outside), "");
  }
}

TEST_F(Screen, TextsAreWholeHoweverFullTheRowsAre) {
  const std::string row(80, 'x');
  const auto rows = [&](int count) {
    std::string text;
    while (count-- > 0) text += row + "\r\n";
    return text;
  };
  Set("Rows", 810);
  Set("ScrollRows", 810);
  // 1620 rows fill screen and scroll buffer exactly; the last has no line end, which would scroll
  // once more. With line ends, 810 rows make 810 * 82 = 66420 characters, more than 16 bits can
  // count.
  Set("Display", rows(1619) + row);
  Set("SelStart", 0);
  // The selection counts cells, without line ends: 809 * 80 = 64720, while its text has 809 * 82 =
  // 66338 characters.
  Set("SelLength", 809 * 80);
  // Compared by hand, so that a failure does not print them.
  EXPECT_TRUE(Text("Contents") == rows(810));
  EXPECT_TRUE(Text("ScrollContents") == rows(810));
  EXPECT_TRUE(Text("SelText") == rows(809));
}

TEST_F(Screen, BackColorClearsItOnlyInADesigner) {
  StartLog();
  Set("Display", "text");
  Set("BackColor", TerminalColor_Red);
  EXPECT_THAT(Text("Contents"), HasSubstr("text"));
  site.isUserMode = false;
  Set("BackColor", TerminalColor_Green);
  EXPECT_THAT(Text("Contents"), Not(HasSubstr("text")));
}

class Scripting : public OpenControlTest {
 protected:
  ~Scripting() override { script.Reset(); }

  std::string Call(const char* method, const std::vector<Value>& arguments = {}) {
    // Goes through IDispatch, as a script would, and turns the result into text, so that True
    // reads as "-1".
    const Outcome outcome = CallMember(*script, method, DISPATCH_METHOD, arguments);
    EXPECT_EQ(outcome.error, "") << method;
    return AsAnsiText(outcome.value).value();
  }

  ComPtr<IScriptExtension> script = Query<IScriptExtension>(Get("ScriptExtension").pdispVal);
};

TEST_F(Scripting, WaitForGivesTheTextThatCame) {
  const std::string longText(2000, 'z');
  cable.Send("..BUSY..error..5.." + longText);
  EXPECT_EQ(Call("WaitFor", {"CONNECT", "BUSY", "NO CARRIER"}), "BUSY");
  // The data says "error", but the result has the spelling of the argument. The bar separates
  // texts here too.
  EXPECT_EQ(Call("WaitFor", {"OK|ERROR"}), "ERROR");
  // The empty argument is passed over and the number 5 is looked for as the text "5".
  EXPECT_EQ(Call("WaitFor", {"never", Variant(), 5}), "5");
  // An empty first text ends the call at once. It must not take a single "z", because the next
  // call needs all 2000 of them.
  EXPECT_EQ(Call("WaitFor", {"", "z"}), "");
  EXPECT_EQ(Call("WaitFor", {"never", longText}), longText);
  script->put_WaitForTimeOut(1);
  EXPECT_EQ(Call("WaitFor", {"never"}), "");
}

TEST_F(Scripting, ReceivesTextWhateverTheControlIsSetTo) {
  // Settings that would give Input ten bytes at a time, as an array. The methods must work round
  // them and leave them as they were.
  Set("InputLen", 10);
  Set("InputMode", InputMode_Binary);
  Deliver("line\rabcde");
  EXPECT_EQ(Call("ReceiveLine"), "line");
  EXPECT_EQ(Call("Receive", {2}), "ab");
  EXPECT_EQ(Call("Receive"), "cde");
  EXPECT_EQ(Number("InputLen"), 10);
  EXPECT_EQ(Number("InputMode"), InputMode_Binary);
  Set("AutoReceive", true);
  EXPECT_EQ(Call("Receive") + Call("ReceiveLine"), "");
}

TEST_F(Scripting, ConnectsSendsAndHangsUp) {
  EXPECT_EQ(Call("HangUp"), "-1");
  EXPECT_FALSE(Flag("PortOpen"));
  EXPECT_EQ(Call("Dial", {"555"}), "-1");
  EXPECT_EQ(Text("PhoneNumber"), "555");
  Call("Send", {"hello"});
  EXPECT_EQ(cable.Receive(5), "hello");
  Call("HangUp");
  // HangUp has closed the port, so Dial has to open this one, and its failure comes back as 0
  // instead of an error.
  Set("CommPort", 99);
  EXPECT_EQ(Call("Dial", {"555"}), "0");
}

TEST_F(Scripting, NullResultPointerIsRefusedBeforeAnythingHappens) {
  Deliver("OK");
  VARIANT omitted{};
  // The form in which COM passes an optional argument that the caller has left out.
  omitted.vt = VT_ERROR;
  omitted.scode = DISP_E_PARAMNOTFOUND;
  const Variant text(Bstr("OK"));
  EXPECT_EQ(script->Dial(Bstr("555").Get(), nullptr), E_POINTER);
  EXPECT_EQ(script->HangUp(nullptr), E_POINTER);
  EXPECT_EQ(
      script->WaitFor(text, omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted, omitted, nullptr),
      E_POINTER);
  EXPECT_EQ(script->Receive(omitted, nullptr), E_POINTER);
  EXPECT_EQ(script->get_WaitForTimeOut(nullptr), E_POINTER);
  // The refused calls had no effect: HangUp did not close the port, Dial stored no number, and
  // "OK" was not read.
  EXPECT_TRUE(Flag("PortOpen"));
  EXPECT_EQ(Text("PhoneNumber"), "");
  EXPECT_EQ(Call("Receive"), "OK");
}

TEST_F(Scripting, WithoutAControlTheResultsAreEmpty) {
  const WhenReady release = DuringWait([&] {
    // Lets go of the control while WaitFor is using it. The call must still see the data that is
    // sent afterwards.
    control.Reset();
    cable.Send("OK");
  });
  EXPECT_EQ(Call("WaitFor", {"OK"}), "OK");
  // The first object has lost its control, the second never had one. The list holds its own
  // references, so assigning to script in the loop does not disturb it.
  for (const auto& orphan : {script, Query<IScriptExtension>(CreateInstance(CLSID_ScriptExtension).Get())}) {
    script = orphan;
    EXPECT_EQ(Call("Dial", {"555"}) + Call("HangUp"), "00");
    EXPECT_EQ(Call("WaitFor", {"OK"}) + Call("Receive") + Call("ReceiveLine") + Call("Send", {"x"}), "");
    EXPECT_EQ(script->ReceiveLine(nullptr), E_POINTER);
  }
}

}  // namespace
