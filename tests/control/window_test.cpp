// The control in a container's window: layout, keys and mouse, the bars, the commands and the project files.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <array>
#include <string>

#include "control/fixture/control_fixture.h"
#include "platform/format.h"
#include "platform/text.h"
#include "resources/connection_dialogs_ids.h"
#include "resources/small_dialogs_ids.h"
#include "rig/dialog_driver.h"
#include "rig/program.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The values from kPaste to kReceive run on from kCopy, 2005 to 2009, so an entry put between them
// shifts the ones after it.
enum Button { kNew = 2000, kSave = 2002, kCopy = 2004, kPaste, kConnect, kDisconnect, kSend, kReceive };

// In the control's client area.
RECT BoundsOf(HWND child) {
  RECT bounds{};
  GetWindowRect(child, &bounds);
  // A count of 2 makes the call take the rectangle as its two corner points, and the null source
  // window stands for the screen, which is where GetWindowRect measures.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

// RECT has no comparison of its own. As text, two rectangles can be compared by EXPECT_EQ, and a
// failure prints the edges.
std::string Describe(const RECT& area) {
  return Format("%ld,%ld-%ld,%ld", area.left, area.top, area.right, area.bottom);
}

COLORREF PixelAt(HWND window, int x, int y) {
  const ClientDC dc(window);
  return GetPixel(dc.Get(), x, y);
}

using Window = HostedControlTest;

TEST_F(Window, ShowsAConnection) {
  Open();
  cable.Send("\x1B[1;33mWelcome\x1B[0;37;44m to the far end\r\nlogin: ");
  // The text comes over the cable while messages are handled, so the test has to wait for it. Only
  // the start is compared, and the colour sequences must not show up in it.
  ASSERT_TRUE(WaitUntil([&] { return Text("Contents").starts_with("Welcome to the far end\r\nlogin:"); }));
  EXPECT_EQ(host->StatusText(0), "Connected");
  EXPECT_EQ(host->StatusText(1), cable.PortName());
  SaveScreenshot("control_connected");
  EXPECT_EQ(PixelAt(host->Terminal(), 300, 200), RGB(0, 0, 128));
  EXPECT_EQ(PixelAt(host->Toolbar(), 600, 12), GetSysColor(COLOR_BTNFACE));
}

TEST_F(Window, DefaultFontDrawsLinesAlsoAfterALoad) {
  ComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
  ASSERT_EQ(As<IPersistStreamInit>()->Save(stream.Get(), TRUE), S_OK);
  for (const bool isLoaded : {false, true}) {
    // Save leaves the stream's position at its end and the Load in the second pass reads from the
    // position, so it goes back to the start first.
    stream->Seek({}, STREAM_SEEK_SET, nullptr);
    if (isLoaded) As<IPersistStreamInit>()->Load(stream.Get());
    Set("Contents", "");
    // ESC ( 0 switches to the line-drawing set, in which q is a horizontal line, x a vertical one
    // and l, k, m and j are corners. ESC ( B switches back.
    Set("Display", "\x1B(0lqqqqqqqqqqqqwqqqk\r\nx            x   x\r\nmqqqqqqqqqqqqvqqqj\x1B(B \x8A");
    // Painting is forced here because the loop below reads pixels from the window, not the
    // control's text.
    RedrawWindow(host->Terminal(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Letters in the lines' place would leave gaps between the cells.
    bool hasLine = false;
    for (int y = 0; y < 16; ++y) {
      int x = 10;
      while (x < 60 && PixelAt(host->Terminal(), x, y) != RGB(0, 0, 128)) ++x;
      // x gets to 60 only if none of the 50 pixels from 10 to 59 has the colour RGB(0, 0, 128).
      // One such row among the top 16 is enough.
      hasLine |= x == 60;
    }
    EXPECT_TRUE(hasLine) << "loaded: " << isLoaded;
  }
  SaveScreenshot("control_lines");
}

TEST_F(Window, TerminalTakesWhatTheBarsLeave) {
  MoveWindow(host->Container(), 0, 0, 500, 300, TRUE);
  const RECT status = BoundsOf(host->Statusbar());
  EXPECT_EQ(Describe(status), Describe({0, status.top, 500, 300}));
  EXPECT_EQ(Describe(BoundsOf(host->Toolbar())), "0,0-500,23");
  // The toolbar's 23 pixels are fixed by the check above, while the status bar's top is read from
  // its window. The terminal must fill exactly the space between them.
  EXPECT_EQ(Describe(BoundsOf(host->Terminal())), Describe({0, 23, 500, status.top}));

  Set("ToolbarVisible", false);
  Set("StatusbarVisible", false);
  EXPECT_EQ(Describe(BoundsOf(host->Terminal())), "0,0-500,300");
  EXPECT_FALSE(IsWindowVisible(host->Toolbar()) || IsWindowVisible(host->Statusbar()));

  EXPECT_TRUE(GetWindowLongA(host->Terminal(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  // 5 is no border style. It turns the border off and reads back as BorderStyle_None, unlike an
  // unknown AutoSize, which leaves the old value.
  Set("BorderStyle", 5);
  EXPECT_EQ(Number("BorderStyle"), BorderStyle_None);
  EXPECT_FALSE(GetWindowLongA(host->Terminal(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
}

TEST_F(Window, LongPortNameNarrowsTheStatus) {
  const auto statusWidth = [&](const char* port) {
    Set("CommPort", port);
    int edges[2] = {};
    // SB_GETPARTS returns the number of parts and fills in the right edge of each, so edges[0] is
    // where the first part, the one with the connection's status, ends.
    EXPECT_EQ(SendMessageA(host->Statusbar(), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(edges)), 2);
    return edges[0];
  };
  // The long name must take more than 50 pixels from the first part, so a difference of a few
  // pixels does not pass.
  EXPECT_LT(statusWidth("A modem with a long name") + 50, statusWidth("COM1"));
}

TEST_F(Window, AutoSizeFollowsTheScreenOrTheParent) {
  Set("ToolbarVisible", false);
  Set("StatusbarVisible", false);
  Set("Columns", 20);
  Set("Rows", 5);
  // The control reaches from 30 to 430 here. The check for a right edge below 300 further down
  // therefore passes only if AutoSize has really shrunk it.
  MoveWindow(host->ControlWindow(), 30, 30, 400, 300, TRUE);
  Set("AutoSize", AutoSize_Terminal);
  // 7 is no AutoSize mode and must leave the one just set in force.
  Set("AutoSize", 7);
  EXPECT_EQ(Number("AutoSize"), AutoSize_Terminal);
  EXPECT_EQ(Describe(BoundsOf(host->ControlWindow())), Describe(BoundsOf(host->Terminal())));
  EXPECT_LT(BoundsOf(host->ControlWindow()).right, 300);

  SIZEL extent{1000, 1000};
  // While the size follows the screen the container may not set it, so SetExtent fails. With
  // AutoSize_None the same call succeeds.
  EXPECT_EQ(Query<IOleObject>(control.Get())->SetExtent(DVASPECT_CONTENT, &extent), E_FAIL);
  Set("AutoSize", AutoSize_Parent);
  EXPECT_EQ(Describe(BoundsOf(host->ControlWindow())), Describe(BoundsOf(host->Container())));
  Set("AutoSize", AutoSize_None);
  EXPECT_EQ(Query<IOleObject>(control.Get())->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
}

TEST_F(Window, TerminalFollowsTheFont) {
  const auto screenWidth = [&] {
    // Fits the terminal to its screen again. The number of columns stays the same, so the right
    // edge grows and shrinks with the width of a character.
    SetAutoSize(CommWindow(), AutoSize_Terminal, nullptr);
    return BoundsOf(host->Terminal()).right;
  };
  const Variant font = Get("Font");
  EXPECT_EQ(AsAnsiText(CallMember(*font.pdispVal, "Name", DISPATCH_PROPERTYGET, {}).value), "Terminal");
  const int small = screenWidth();
  // The size is changed on the font object that the control handed out, without setting the Font
  // property again. The terminal has to notice this by itself.
  CallMember(*font.pdispVal, "Size", DISPATCH_PROPERTYPUT, {20});
  const int large = screenWidth();
  EXPECT_GT(large, small);

  ComPtr<IFontDisp> standard;
  // A second, untouched control supplies the standard font. Setting it must bring back the first
  // width.
  CreateControl()->get_Font(standard.Put());
  Variant replacement;
  replacement.vt = VT_DISPATCH;
  // Detach passes the ComPtr's reference on to the variant, so the pointer has one owner.
  replacement.pdispVal = standard.Detach();
  Set("Font", replacement);
  EXPECT_EQ(screenWidth(), small);
}

TEST_F(Window, KeysGoToThePortAsTheHostLeavesThem) {
  Set("IgnoreOnComm", true);
  Open();
  SetFocus(host->ControlWindow());
  ASSERT_EQ(GetFocus(), host->Terminal());
  // The handlers change the code through the reference they get, and 0 drops the key. 'a' is
  // dropped and 'b' goes out as 'c'. The sink's list still shows the codes as they came, 97 and
  // 98.
  sink.on["KeyPress"] = [](const auto& key) { *key[0].piVal = *key[0].piVal == 'a' ? 0 : *key[0].piVal + 1; };
  sink.on["KeyDown"] = [](const auto& key) {
    if (*key[0].piVal == VK_UP) *key[0].piVal = 0;
    if (*key[0].piVal == VK_LEFT) *key[0].piVal = VK_RIGHT;
  };
  for (const char key : {'A', 'B'}) {
    // The key is posted because the message loop makes the character from it. A WM_KEYDOWN sent
    // straight to the window would give no KeyPress.
    PostMessageA(GetFocus(), WM_KEYDOWN, key, 0);
    DispatchWaitingMessages();
  }
  SendMessageA(GetFocus(), WM_KEYUP, 'B', 0);
  // Of the two system keys only F10 is reported, as KeyDown(121, 0). F9 would be 120 and must not
  // appear in the list.
  SendMessageA(GetFocus(), WM_SYSKEYDOWN, VK_F10, 0);
  SendMessageA(GetFocus(), WM_SYSKEYDOWN, VK_F9, 0);
  for (const WPARAM key : {VK_UP, VK_LEFT, VK_RETURN}) {
    MSG message{host->Form(), WM_KEYDOWN, key, 0, 0, {}};
    // TranslateAccelerator returns S_OK, which is 0, for a key the control takes and S_FALSE,
    // which is 1, for one it leaves. The arrows are taken even when the host drops or changes
    // them, and Return is left to the form.
    EXPECT_EQ(Query<IOleInPlaceActiveObject>(control.Get())->TranslateAccelerator(&message), key == VK_RETURN);
  }
  EXPECT_THAT(sink.Take(), ElementsAre("KeyDown(65, 0)", "KeyPress(97)", "KeyDown(66, 0)", "KeyPress(98)",
                                       "KeyUp(66, 0)", "KeyDown(121, 0)", "KeyDown(38, 0)", "KeyDown(37, 0)"));
  // A was dropped, B became c, Up was dropped and Left became Right, which goes out as ESC [ C.
  EXPECT_EQ(cable.ReceiveThrough("C"), "c\x1B[C");
}

// As a keyboard has it: the key goes down, the system makes its character, and the key comes up.
void Stroke(HWND window, UINT message, WPARAM key) {
  constexpr LPARAM kExtended = 1 << 24;
  constexpr LPARAM kReleased = (1 << 30) | (1U << 31);
  // Without the extended flag these two codes would stand for the keys on the numeric pad.
  const bool isExtended = key == VK_DELETE || key == VK_LEFT;
  // The low word is a repeat count of 1, and the scan code starts at bit 16. Backspace has scan
  // code 14, so it goes down with 0x000E0001 and comes up with 0xC00E0001.
  const LPARAM keyData = 1 | (static_cast<LPARAM>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)) << 16) |
                         (isExtended ? kExtended : 0) | (message == WM_KEYUP ? kReleased : 0);
  PostMessageA(window, message, key, keyData);
  DispatchWaitingMessages();
}

void Type(HWND window, WPARAM key) {
  Stroke(window, WM_KEYDOWN, key);
  Stroke(window, WM_KEYUP, key);
}

// Posted keys leave the thread's state of the keys as it is.
void HoldControl(bool isDown) {
  // The whole table is replaced, so Shift, Alt and all other keys count as up as well. The high
  // bit, 0x80, marks a key as down.
  BYTE keys[256] = {};
  keys[VK_CONTROL] = keys[VK_LCONTROL] = isDown ? 0x80 : 0;
  SetKeyboardState(keys);
}

void TypeWithControl(HWND window, WPARAM key) {
  // The state has to be set before the keys are posted, since it is what turns H into character 8
  // and not into a letter. It is cleared before Control comes up, so that KeyUp reports 17 with a
  // shift state of 0.
  HoldControl(true);
  Stroke(window, WM_KEYDOWN, VK_CONTROL);
  Type(window, key);
  HoldControl(false);
  Stroke(window, WM_KEYUP, VK_CONTROL);
}

TEST_F(Window, BackspaceIsTheHostsToChangeOrDropInEveryEmulation) {
  Set("IgnoreOnComm", true);
  Open();
  SetFocus(host->ControlWindow());
  ASSERT_EQ(GetFocus(), host->Terminal());
  using Deed = short (*)(short);  // what a handler makes of a key or a character
  // The sink's handlers hold these two by reference and call them without a check, so sentFor must
  // set both before it types a key.
  Deed keyDown = nullptr;
  Deed keyPress = nullptr;
  sink.on["KeyDown"] = [&](const auto& key) { *key[0].piVal = keyDown(*key[0].piVal); };
  sink.on["KeyPress"] = [&](const auto& character) { *character[0].piVal = keyPress(*character[0].piVal); };
  const Deed leave = [](short key) { return key; };
  const Deed dropBackspace = [](short key) -> short { return key == VK_BACK ? 0 : key; };
  const Deed deleteToBackspace = [](short key) -> short { return key == VK_DELETE ? VK_BACK : key; };
  const Deed backspaceToLeft = [](short key) -> short { return key == VK_BACK ? VK_LEFT : key; };
  const Deed hToBackspace = [](short key) -> short { return key == 'H' ? VK_BACK : key; };
  // What goes out on the port, in TTY, ANSI, VT52 and VT100, with AutoProcess 2 and with 0.
  struct Row {
    const char* name;
    WPARAM key;
    Deed keyDown;
    Deed keyPress;
    std::array<std::string, 4> sentWithKeys;
    std::array<std::string, 4> sentWithout;
  };
  // A row's name tells what the host does to the key. "Backspace made Left" sends nothing in TTY,
  // where an arrow has no sequence, and ESC [ D in the other three. With AutoProcess 0 nothing
  // goes out in any row.
  const Row table[] = {
      {"Backspace", VK_BACK, leave, leave, {"\b", "\b", "\b", "\b"}, {"", "", "", ""}},
      {"Ctrl+H", 'H', leave, leave, {"\b", "\b", "\b", "\b"}, {"", "", "", ""}},
      {"Backspace dropped", VK_BACK, dropBackspace, leave, {"", "", "", ""}, {"", "", "", ""}},
      {"Delete made Backspace", VK_DELETE, deleteToBackspace, leave, {"\b", "\b", "\b", "\b"}, {"", "", "", ""}},
      {"Backspace made Left", VK_BACK, backspaceToLeft, leave, {"", "\x1B[D", "\x1B[D", "\x1B[D"}, {"", "", "", ""}},
      {"Ctrl+H made Backspace", 'H', hToBackspace, leave, {"\b", "\b", "\b", "\b"}, {"", "", "", ""}},
      {"its character dropped in KeyPress", VK_BACK, leave, dropBackspace, {"", "", "", ""}, {"", "", "", ""}},
  };
  const auto sentFor = [&](const Row& row, long autoProcess, long emulation) {
    Set("Emulation", emulation);
    Set("AutoProcess", autoProcess);
    keyDown = row.keyDown;
    keyPress = row.keyPress;
    if (row.key == 'H') {
      TypeWithControl(host->Terminal(), row.key);
    } else {
      Type(host->Terminal(), row.key);
    }
    // The bar marks the end of what the key sent. Without it a key that sends nothing would leave
    // ReceiveThrough waiting. It is cut off again, so "\x1B[D|" gives "\x1B[D" and "|" gives an
    // empty string.
    Set("Output", "|");
    const std::string sent = cable.ReceiveThrough("|");
    return sent.substr(0, sent.size() - 1);
  };
  for (const Row& row : table) {
    for (long emulation = Emulation_TTY; emulation <= Emulation_VT100; ++emulation) {
      // The emulations are numbered without gaps from TTY to VT100, and the four strings of a row
      // stand in the same order.
      const size_t column = emulation - Emulation_TTY;
      EXPECT_EQ(sentFor(row, 2, emulation), row.sentWithKeys[column]) << row.name << ", emulation " << emulation;
      EXPECT_EQ(sentFor(row, 0, emulation), row.sentWithout[column]) << row.name << ", emulation " << emulation;
    }
  }
  // Each key still gave its events.
  sink.Take();
  // The table's runs have filled the sink, so it was emptied first. Backspace and Ctrl+H differ in
  // KeyDown, 8 against 72, but both give KeyPress(8).
  sentFor(table[0], 2, Emulation_VT100);
  sentFor(table[1], 2, Emulation_VT100);
  EXPECT_THAT(sink.Take(), ElementsAre("KeyDown(8, 0)", "KeyPress(8)", "KeyUp(8, 0)", "KeyDown(17, 2)",
                                       "KeyDown(72, 2)", "KeyPress(8)", "KeyUp(72, 2)", "KeyUp(17, 0)"));
}

TEST_F(Window, MouseClicksAndDoubleClicks) {
  const auto send = [&](std::initializer_list<UINT> messages, WPARAM keys) {
    // With a mouse captured outside the window x can be negative. It arrives as the low 16 bits,
    // and taken without its sign -3 would be reported as 65533.
    for (const UINT message : messages) SendMessageA(host->Terminal(), message, keys, MAKELPARAM(-3, 20));
    return sink.Take();
  };
  // The first number is the button, 1 for left and 2 for right. The second is the shift state, 1
  // for Shift and 2 for Control. Click follows MouseUp, but the release that ends a double click
  // gives no second Click.
  EXPECT_THAT(
      send({WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP}, MK_CONTROL),
      ElementsAre("MouseDown(2, 2, -3, 20)", "MouseUp(2, 2, -3, 20)", "Click", "DblClick", "MouseUp(2, 2, -3, 20)"));
  EXPECT_THAT(send({WM_LBUTTONDOWN, WM_LBUTTONUP}, MK_SHIFT),
              ElementsAre("MouseDown(1, 1, -3, 20)", "MouseUp(1, 1, -3, 20)", "Click"));
  short buttons = 0;
  sink.on["MouseMove"] = [&](const auto& mouse) { buttons = *mouse[0].piVal; };
  send({WM_MOUSEMOVE}, MK_MBUTTON | MK_RBUTTON);
  // In MouseMove the buttons are bits that add up: 2 for the right one and 4 for the middle one
  // make 6.
  EXPECT_EQ(buttons, 6);
}

TEST_F(Window, FreezingHoldsBackOnlyPaintShowAndHide) {
  // Paint is counted on its own, as it does not stand in the list that Take returns. UpdateWindow
  // makes the painting happen before the count is compared.
  const auto stir = [&] {
    const int paints = sink.Count("Paint");
    ShowWindow(host->ControlWindow(), SW_HIDE);
    ShowWindow(host->ControlWindow(), SW_SHOW);
    UpdateWindow(host->Terminal());
    SendMessageA(host->Terminal(), WM_MBUTTONDBLCLK, 0, 0);
    return sink.Count("Paint") > paints;
  };
  EXPECT_TRUE(stir());
  EXPECT_THAT(sink.Take(), ElementsAre("Hide", "Show", "DblClick"));
  Query<IOleControl>(control.Get())->FreezeEvents(TRUE);
  EXPECT_FALSE(stir());
  EXPECT_THAT(sink.Take(), ElementsAre("DblClick"));
}

class Commands : public HostedControlTest {
 protected:
  // A CommandState for each command from New to SysInfo.
  std::string States() {
    // One digit for each command, 0 for disabled, 1 for enabled and 2 for hidden. The first is
    // New, the fifth Copy, the sixth Paste and the seventh Connect.
    std::string states;
    for (int command = CommCommand_New; command <= CommCommand_SysInfo; ++command) {
      states += Text("CommandState", {command});
    }
    return states;
  }

  // DoCommand is a property with an argument, so reading it carries out the command. The result is
  // dropped here. Tests that care about a failure use ErrorOfGet.
  void Do(CommCommand command) { Get("DoCommand", {command}); }

  TempFolder folder;
};

TEST_F(Commands, ButtonsFollowTheConnectionUnlessHidden) {
  EXPECT_EQ(States(), "11101010001000");
  Open();
  EXPECT_EQ(States(), "11101101110000");
  // 2021 is the separator that belongs to Copy and Paste. It goes only when both are hidden and
  // comes back as soon as one of them is shown.
  const auto isSeparatorHidden = [&] { return SendMessageA(host->Toolbar(), TB_ISBUTTONHIDDEN, 2021, 0) != 0; };
  control->put_CommandState(CommCommand_New, CommandState_Disabled);
  control->put_CommandState(CommCommand_Copy, CommandState_Hidden);
  EXPECT_FALSE(isSeparatorHidden());
  EXPECT_EQ(CallMember(*control, "CommandState", DISPATCH_PROPERTYPUT, {CommCommand_Paste, CommandState_Hidden}).error,
            "");
  EXPECT_TRUE(isSeparatorHidden());
  EXPECT_EQ(States(), "01102201110000");
  Set("PortOpen", false);
  // Closing the port sets the states anew. New, disabled by hand above, is enabled again, while
  // the hidden Copy and Paste stay hidden.
  EXPECT_EQ(States(), "11102210001000");
  control->put_CommandState(CommCommand_Paste, CommandState_Enabled);
  EXPECT_FALSE(isSeparatorHidden());
}

TEST_F(Commands, ButtonHasAToolTip) {
  char text[80] = "";
  TTTOOLINFOA tool{};
  // This size leaves out the structure's last field, so version 5 of the common controls takes it
  // too.
  tool.cbSize = TTTOOLINFOA_V1_SIZE;
  tool.hwnd = host->Toolbar();
  tool.uId = kReceive;
  tool.lpszText = text;
  const auto tips = reinterpret_cast<HWND>(SendMessageA(host->Toolbar(), TB_GETTOOLTIPS, 0, 0));
  SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(text, "Receive a file");
}

TEST_F(Commands, HostCanVetoAButtonButNotDoCommand) {
  Set("CommPort", cable.PortName());
  // The second argument is a flag passed by reference, and setting it to true cancels the command.
  sink.on["Command"] = [](const auto& arguments) { *arguments[1].pboolVal = VARIANT_TRUE; };
  host->ClickButton(kConnect);
  host->ClickButton(kNew);
  EXPECT_FALSE(Flag("PortOpen"));
  EXPECT_THAT(sink.Take(), ElementsAre("Command(7, 0)", "Command(1, 0)"));

  // The handler that cancels is still in place, but DoCommand raises no Command event, so 7 opens
  // the port. 0 and 15 lie just outside the commands, 1 to 14, and must do no harm.
  for (const int command : {1, 0, 15, 7}) Do(static_cast<CommCommand>(command));
  EXPECT_TRUE(Flag("PortOpen"));
  EXPECT_EQ(Number("AutoProcess"), 3);
  EXPECT_THAT(sink.Take(), IsEmpty());

  sink.on.clear();
  host->ClickButton(kDisconnect);
  EXPECT_EQ(host->StatusText(0), "Disconnected");
}

TEST_F(Commands, CopiesWholeRowsAndPastesThem) {
  Open();
  // The columns are set first so that the ten characters wrap into abc, def, ghi and j. The copied
  // text gets a line break after each full row.
  Set("Columns", 3);
  Set("Display", "abcdefghij");
  Set("SelStart", 0);
  Set("SelLength", 10);
  host->ClickButton(kCopy);
  // Copying with nothing selected must leave the clipboard alone, or the paste below would send
  // nothing.
  Set("SelLength", 0);
  host->ClickButton(kCopy);
  host->ClickButton(kPaste);
  EXPECT_EQ(cable.ReceiveThrough("j"), "abc\r\ndef\r\nghi\r\nj");
}

TEST_F(Commands, SendAndReceiveAskForPathAndProtocol) {
  Open();
  Set("XferStatusDialog", StatusDialog_Hidden);
  Set("AutoZModem", false);
  const auto answer = [](int item, const std::string& path) {
    // The item and the path are copied into the action, because it runs when the dialog opens,
    // long after answer has returned.
    return [=](const DialogDriver& dialog) {
      dialog.Type(item, path);
      // The entry is found by the protocol's number, so the list must keep the protocols in the
      // order of their values.
      dialog.Choose(IDC_FILE_PROTOCOL, dialog.ComboEntries(IDC_FILE_PROTOCOL)[Protocol_YModem]);
      dialog.Click(IDOK);
    };
  };
  const TempFolder remote, inbox;
  WriteWholeFile(folder.Path("file"), "there and back");
  // The action has to be in place before the click, as the click does not return while the dialog
  // is open.
  const WhenDialogOpens sending("Send File", answer(IDC_FILE_NAME, folder.Path("file")));
  host->ClickButton(kSend);
  cable.RunPeer(Format("cd %s && exec rb -b", remote.LinuxPath().c_str()));
  ASSERT_TRUE(Flag("WaitUntilEndOfTransfer"));
  ASSERT_EQ(cable.WaitForPeer(), 0);
  EXPECT_EQ(Number("XferProtocol"), Protocol_YModem);

  // Receiving asks for a folder only, since YModem sends the file's name along. The file is the
  // one that the first transfer left with the peer, so the two halves cannot be swapped.
  const WhenDialogOpens receiving("Receive file", answer(IDC_FILE_FOLDER, inbox.Path()));
  host->ClickButton(kReceive);
  cable.RunPeer("exec sb -b " + remote.LinuxPath("file"));
  ASSERT_TRUE(Flag("WaitUntilEndOfTransfer"));
  EXPECT_EQ(ReadWholeFile(inbox.Path("file")), "there and back");
}

TEST_F(Commands, PortPropertiesChangeTheSettingsOnlyWithOk) {
  Set("Settings", "9600,n,8,1");
  // Cancel comes first, because it must leave the starting values for the second round. The last
  // number is Handshaking, which Hardware changes from 4 to 2.
  for (const auto& [button, expected] : {std::pair{IDCANCEL, "9600,n,8,1 4"}, {IDOK, "9600,n,7,1 2"}}) {
    const WhenDialogOpens edit("Properties", [&](const DialogDriver& dialog) {
      dialog.Choose(IDC_SERIAL_DATA_BITS, "7");
      dialog.Choose(IDC_SERIAL_FLOW_CONTROL, "Hardware");
      dialog.Click(button);
    });
    Do(CommCommand_PortProperties);
    EXPECT_EQ(ToUpper(Text("Settings") + " " + Text("Handshaking")), ToUpper(expected));
  }
}

TEST_F(Commands, ChosenFontBecomesTheTerminals) {
  const WhenDialogOpens choose("Font", [](const DialogDriver& dialog) {
    // In the system's font dialog cmb1 is the list of names and cmb3 the list of sizes.
    dialog.Choose(cmb1, "DejaVu Sans Mono");
    dialog.Choose(cmb3, "14");
    dialog.Click(IDOK);
  });
  Do(CommCommand_Font);
  const Variant font = Get("Font");
  EXPECT_EQ(AsAnsiText(CallMember(*font.pdispVal, "Name", DISPATCH_PROPERTYGET, {}).value), "DejaVu Sans Mono");
  EXPECT_EQ(AsLong(CallMember(*font.pdispVal, "Size", DISPATCH_PROPERTYGET, {}).value), 14);
}

TEST_F(Commands, AboutShowsItsBox) {
  const WhenDialogOpens about("About Kel Comm Objects", [](const DialogDriver& dialog) { dialog.Click(IDOK); });
  Get("About");
}

using Project = Commands;

TEST_F(Project, IsSavedInPlace) {
  const std::string path = folder.Path("a.pwp");
  // The old file shows all that a save can do to a key: Port is replaced where it stands,
  // PhoneNumber is removed because the number is empty, Other is kept, and Settings and Protocol
  // are added at the end.
  WriteWholeFile(path, "[Comm]\r\nPort=old\r\nPhoneNumber=1\r\nOther=kept\r\n");
  Set("ProjectFilename", path);
  Set("Settings", "2400,e,7,1");
  Set("CommPort", 9);
  Set("XferProtocol", Protocol_Kermit);
  Set("PhoneNumber", "555");
  Set("PhoneNumber", "");
  Bstr number;
  EXPECT_EQ(control->get_PhoneNumber(number.Put()), S_OK);
  // An empty number comes back as a null BSTR, which by convention equals an empty string.
  EXPECT_EQ(number.Get(), nullptr);
  host->ClickButton(kSave);
  EXPECT_THAT(sink.Take(), ElementsAre("Command(3, 0)"));
  EXPECT_EQ(ReadWholeFile(path), "[Comm]\r\nPort=COM9\r\nOther=kept\r\nSettings=2400,e,7,1\r\nProtocol=6\r\n");
}

TEST_F(Project, OpensWithDefaultsForWhatIsMissing) {
  // The order matters. The first file fills all four values, so the second, which has no [Comm]
  // section, shows that Open resets what it does not find and keeps nothing from before.
  const std::pair<const char*, const char*> cases[] = {
      {"[Comm]\r\nSettings=300,o,7,2\r\nPort=COM8\r\nProtocol=1\r\nPhoneNumber=555\r\n", "300,o,7,2/COM8/1/555"},
      {"[Other]\r\nPort=COM8\r\n", ",,,//5/"}};
  for (const auto& [contents, expected] : cases) {
    Set("ProjectFilename", TempFolder().Path("a.pwp"));
    WriteWholeFile(Text("ProjectFilename"), contents);
    Do(CommCommand_Open);
    EXPECT_EQ(Text("Settings") + "/" + Text("CommPort") + "/" + Text("XferProtocol") + "/" + Text("PhoneNumber"),
              expected);
  }
}

TEST_F(Project, AsksForANameWhenItNeedsOne) {
  const auto enter = [](const std::string& name) {
    return [=](const DialogDriver& dialog) {
      // The file dialog has its name field as edt1 or as cmb13, depending on its style, so the one
      // that exists is used.
      SetDlgItemTextA(dialog.Window(), GetDlgItem(dialog.Window(), edt1) ? edt1 : cmb13, name.c_str());
      dialog.Click(name.empty() ? IDCANCEL : IDOK);
    };
  };
  const struct {
    CommCommand command;
    const char* caption;
    std::string typed;
    // The project's name after the step. Each step starts from the name the last one left:
    // cancelling keeps it, and a name typed without an extension gets .pwp.
    std::string expected;
  } steps[] = {{CommCommand_Save, "Save Project", "", ""},
               {CommCommand_Save, "Save Project", folder.Path("first"), folder.Path("first.pwp")},
               {CommCommand_SaveAs, "Save Project", "", folder.Path("first.pwp")},
               {CommCommand_SaveAs, "Save Project", folder.Path("second"), folder.Path("second.pwp")}};
  Set("PhoneNumber", "555");
  for (const auto& step : steps) {
    const WhenDialogOpens chooser(step.caption, enter(step.typed));
    Do(step.command);
    EXPECT_EQ(Text("ProjectFilename"), step.expected);
  }
  // Open asks only when there is no name. The number is cleared too, so the 555 at the end can
  // only come from the file.
  Set("ProjectFilename", "");
  Set("PhoneNumber", "");
  const WhenDialogOpens chooser("Open Project", enter(folder.Path("second.pwp")));
  Do(CommCommand_Open);
  EXPECT_EQ(Text("PhoneNumber"), "555");
}

TEST_F(Project, SaveKeepsThePortInUseAndSaveAsTheOneLastNamed) {
  const std::string path = folder.Path("a.pwp");
  Set("ProjectFilename", path);
  Set("Settings", "2400,e,7,1");
  Open();
  // With the port open this only names the next one. Save writes the port in use, and Save As
  // writes COM9.
  Set("CommPort", 9);
  // Without a phone number there is no key to remove, which is no failure.
  Do(CommCommand_Save);
  EXPECT_EQ(ReadWholeFile(path),
            Format("[Comm]\r\nSettings=2400,e,7,1\r\nPort=COM%d\r\nProtocol=5\r\n", cable.PortNumber()));
  const WhenDialogOpens chooser("Save Project", [&](const DialogDriver& dialog) {
    SetDlgItemTextA(dialog.Window(), GetDlgItem(dialog.Window(), edt1) ? edt1 : cmb13, path.c_str());
    dialog.Click(IDOK);
  });
  Do(CommCommand_SaveAs);
  EXPECT_EQ(ReadWholeFile(path), "[Comm]\r\nSettings=2400,e,7,1\r\nPort=COM9\r\nProtocol=5\r\n");
}

TEST_F(Project, ValueWithLineBreaksAddsNoKeyAndNoSection) {
  const std::string path = folder.Path("a.pwp");
  Set("ProjectFilename", path);
  Set("CommPort", 9);
  // If the breaks were written, Port=COM8 would become a key and [Other] a section. They are taken
  // out and the rest is kept as one line.
  Set("PhoneNumber", "555\r\n0100\nPort=COM8\r[Other]");
  Do(CommCommand_Save);
  EXPECT_EQ(ReadWholeFile(path),
            "[Comm]\r\nSettings=,,,\r\nPhoneNumber=5550100Port=COM8[Other]\r\nPort=COM9\r\nProtocol=5\r\n");
  Do(CommCommand_Open);
  EXPECT_EQ(Text("PhoneNumber") + " " + Text("CommPort"), "5550100Port=COM8[Other] COM9");
}

// A stored form may name any path, and one longer than the system takes is as good as one that is not there.
TEST_F(Project, PathTooLongIsOneThatIsNotFound) {
  const std::string reason = SystemMessage(ERROR_PATH_NOT_FOUND);
  const std::string start = folder.Path("a.pwp");
  // One path in a folder that does not exist, then one of exactly MAX_PATH characters, which
  // leaves no room for the closing null, then two past the lengths that 15 and 16 bits can count.
  for (const std::string& path : {folder.Path("missing\\a.pwp"), start + std::string(MAX_PATH - start.size(), 'a'),
                                  start + std::string(32'768, 'a'), start + std::string(70'000, 'a')}) {
    SCOPED_TRACE(path.size());
    Set("ProjectFilename", path);
    Set("PhoneNumber", "555");
    Set("XferProtocol", Protocol_Kermit);
    EXPECT_EQ(ErrorOfGet("DoCommand", {CommCommand_Save}), "800A0000 " + reason);
    EXPECT_EQ(ErrorOfGet("DoCommand", {CommCommand_Open}), "");
    // A failed Save reports an error, but Open treats the file as empty and sets the defaults, no
    // number and protocol 5.
    EXPECT_EQ(Text("PhoneNumber") + "/" + Text("XferProtocol"), "/5");
  }
  const WhenDialogOpens box("Save Project", [&](const DialogDriver& dialog) {
    // 0xFFFF is the id that a message box gives its text.
    EXPECT_EQ(dialog.Text(0xFFFF), reason);
    SaveScreenshot("control_save_path_too_long");
    dialog.Click(IDOK);
  });
  host->ClickButton(kSave);
}

// A file in folders with kanji names, the path `length` characters long; the folders are made.
std::wstring KanjiPath(const TempFolder& folder, size_t length) {
  const std::wstring_view kanji = L"\u65E5\u672C\u8A9E\u6F22\u5B57\u8A2D\u5B9A\u901A\u4FE1\u7AEF\u672B\u63A5\u7D9A";
  const auto name = [&](size_t count) {
    std::wstring text = L"\\";
    for (size_t i = 0; i < count; ++i) text += kanji[i % kanji.size()];
    return text;
  };
  std::wstring path = ToWide(folder.Path());
  // Each round adds a backslash and 60 characters. From a folder of 40 characters to a length of
  // 160, 120 are left, then 59, and the file's name takes 54 of them beside its backslash and
  // .pwp. At least 10 are left after a round, so the name is never empty.
  for (size_t left = length - path.size(); left > 70; left = length - path.size()) {
    path += name(60);
    CreateDirectoryW(path.c_str(), nullptr);
  }
  return path + name(length - path.size() - 5) + L".pwp";
}

// Under a double-byte code page each of these characters takes two bytes, and the system counts characters.
TEST_F(Project, PathOfKanjiIsTakenAsFarAsTheSystemTakesIt) {
  if (!IsJapaneseRun()) {
    // Under another code page the test runs itself again in Japanese. Asking for exactly one
    // passed test also catches a run that found none.
    EXPECT_THAT(RunTestInJapanese(), HasSubstr("[  PASSED  ] 1 test."));
    return;
  }
  ASSERT_EQ(GetACP(), 932U) << "the locale that scripts/setup makes is missing";
  const std::string reason = SystemMessage(ERROR_PATH_NOT_FOUND);
  // 259 characters and the closing null just fill MAX_PATH, so 259 is the longest path taken and
  // 260 the first refused.
  for (const auto& [length, isTaken] :
       {std::pair{size_t{160}, true}, {size_t{MAX_PATH - 1}, true}, {MAX_PATH, false}}) {
    SCOPED_TRACE(length);
    const std::wstring path = KanjiPath(folder, length);
    ASSERT_EQ(path.size(), length);
    // Even the path of 160 characters is longer than MAX_PATH in bytes, so a limit counted in
    // bytes would refuse it.
    ASSERT_GT(ToAnsi(path).size(), MAX_PATH);
    Set("ProjectFilename", Variant(Bstr(path)));
    Set("Settings", "2400,e,7,1");
    Set("CommPort", 9);
    Set("XferProtocol", Protocol_Kermit);
    Set("PhoneNumber", "555");
    EXPECT_EQ(ErrorOfGet("DoCommand", {CommCommand_Save}), isTaken ? "" : "800A0000 " + reason);
    EXPECT_EQ(GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES, isTaken);

    // All four values are changed after the save, so that the ones compared below must come from
    // the file or from the defaults.
    Set("Settings", "9600,n,8,1");
    Set("CommPort", 8);
    Set("XferProtocol", Protocol_XModemCRC);
    Set("PhoneNumber", "1");
    EXPECT_EQ(ErrorOfGet("DoCommand", {CommCommand_Open}), "");
    EXPECT_EQ(Text("Settings") + "/" + Text("CommPort") + "/" + Text("XferProtocol") + "/" + Text("PhoneNumber"),
              isTaken ? "2400,e,7,1/COM9/6/555" : ",,,//5/");
  }
}

// Some systems drop a very long value from the file and say that they wrote it.
TEST_F(Project, LongNumberComesBackAsOpenReadsIt) {
  Set("ProjectFilename", folder.Path("a.pwp"));
  for (const size_t length : {size_t{255}, size_t{256}, size_t{40'000}, size_t{70'000}, size_t{100'000}}) {
    SCOPED_TRACE(length);
    std::string value(length, '5');
    // The last digit differs so that a cut shows: 255 digits come back with the 9, and 256 come
    // back as 255 fives.
    value.back() = '9';
    Set("PhoneNumber", value);
    Do(CommCommand_Save);
    Set("PhoneNumber", "");
    Do(CommCommand_Open);
    EXPECT_EQ(Text("PhoneNumber"), value.substr(0, 255));
  }
}

TEST_F(Project, SaveThatFailsSaysWhy) {
  Set("ProjectFilename", folder.Path("missing\\a.pwp"));
  const std::string reason = SystemMessage(ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ErrorOfGet("DoCommand", {CommCommand_Save}), "800A0000 " + reason);
  const WhenDialogOpens box("Save Project", [&](const DialogDriver& dialog) {
    EXPECT_EQ(dialog.Text(0xFFFF), reason);
    SaveScreenshot("control_save_failed");
    dialog.Click(IDOK);
  });
  // A button has no caller to take the error, so the same reason that DoCommand returns is shown
  // in a box.
  host->ClickButton(kSave);
}

}  // namespace
