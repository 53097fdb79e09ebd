// The type library, the plain properties, the connection and the log.
#include <windows.h>

#include <olectl.h>

#include "control/fixture/control_fixture.h"
#include "platform/format.h"
#include "rig/test_files.h"

namespace {

using testing::ElementsAre;

using Properties = ControlTest;

// One function of an interface as the type library describes it. A property that can be read and
// written gives two of these, with the same `member` but different slots.
struct Operation {
  DISPID member;
  std::string name;
  bool hasHelp;
  int slot;
  bool returnsOnlyAValue;
};

// Starts from the control's own type info, climbs to the library that holds it and looks `guid` up
// there, so an interface that the control only calls, such as its events, can be listed as well.
std::vector<Operation> OperationsOf(IKelComm& control, REFGUID guid) {
  ComPtr<ITypeInfo> type;
  ComPtr<ITypeLib> library;
  control.GetTypeInfo(0, 0, type.Put());
  type->GetContainingTypeLib(library.Put(), nullptr);
  library->GetTypeInfoOfGuid(guid, type.Put());
  // Index -1 asks a dual interface for its other description, the one by slots. There a result is
  // a parameter marked as the return value, which `returns` below depends on. For a plain dispatch
  // interface the request fails and the type stays as found.
  if (HREFTYPE slots = 0; SUCCEEDED(type->GetRefTypeOfImplType(-1, &slots))) {
    // The call is made on a temporary copy, because `type` itself is overwritten with the result.
    ComPtr(type)->GetRefTypeInfo(slots, type.Put());
  }
  std::vector<Operation> operations;
  // The number of records so far is also the next index, so each pass has to add exactly one; a
  // `continue` before push_back would ask for the same function forever. The first index past the
  // end fails and ends the loop.
  for (FUNCDESC* function; SUCCEEDED(type->GetFuncDesc(operations.size(), &function));) {
    Bstr name, help;
    type->GetDocumentation(function->memid, name.Put(), help.Put(), nullptr, nullptr);
    const bool returns =
        function->cParams == 1 && function->lprgelemdescParam->paramdesc.wParamFlags & PARAMFLAG_FRETVAL;
    // oVft is an offset in bytes and a pointer takes 4 here: 28 / 4 gives slot 7, the first after
    // the seven methods of IUnknown and IDispatch.
    operations.push_back({function->memid, name.Ansi(), !help.Wide().empty(), function->oVft / 4, returns});
    type->ReleaseFuncDesc(function);
  }
  return operations;
}

TEST_F(Properties, TypeLibraryHasEveryMemberInTheOrderOfItsDispid) {
  const std::vector<Operation> operations = OperationsOf(*control, IID_IKelComm);
  ASSERT_EQ(operations.size(), 245U);
  // The two stock members have negative ids yet come first. With 1 to 0x93, less the unused 0x7A,
  // that makes 2 + 147 - 1 = 148 members for the 245 functions.
  std::vector<DISPID> members, expected{DISPID_FONT, DISPID_ENABLED};
  for (DISPID member = 1; member <= 0x93; ++member) {
    if (member != 0x7A) expected.push_back(member);
  }
  for (const Operation& operation : operations) {
    EXPECT_TRUE(operation.hasHelp) << operation.name;
    // A getter and its setter share an id and collapse into one entry when they are neighbours.
    // Apart from each other they would leave the id in the list twice and fail the comparison.
    if (members.empty() || members.back() != operation.member) members.push_back(operation.member);
  }
  EXPECT_EQ(members, expected);
  EXPECT_EQ(OperationsOf(*control, DIID__IKelCommEvents).size(), 29U);
}

TEST_F(Properties, NullResultPointerIsRefusedBeforeAnythingHappens) {
  Open();
  // The first pointer in a COM object leads to its table of methods. The cast gives all slots one
  // signature, the object and one pointer.
  const auto slots = *reinterpret_cast<HRESULT(WINAPI***)(IKelComm*, void*)>(control.Get());
  int tried = 0;
  for (const Operation& operation : OperationsOf(*control, IID_IKelComm)) {
    // With this calling convention the method itself removes its arguments from the stack, so
    // calling one that takes a different number through this signature would upset the stack.
    if (!operation.returnsOnlyAValue) continue;
    EXPECT_EQ(slots[operation.slot](control.Get(), nullptr), E_POINTER) << operation.name;
    ++tried;
  }
  EXPECT_GT(tried, 100);
  EXPECT_EQ(control->get_CommandState(CommCommand_Copy, nullptr), E_POINTER);
  EXPECT_EQ(control->ContentsAt(0, 0, 1, nullptr), E_POINTER);
  EXPECT_EQ(control->HostInput(1, nullptr), E_POINTER);
  EXPECT_EQ(control->HostInputPassword(1, nullptr), E_POINTER);
  EXPECT_EQ(control->GetPortType(Bstr("COM1").Get(), nullptr), E_POINTER);
  EXPECT_EQ(control->TranslatePhoneNumber(Bstr("555").Get(), nullptr), E_POINTER);
  // The port was opened at the start so that a call that acted before it looked at its pointer,
  // such as one that closes the port, would show.
  EXPECT_TRUE(Flag("PortOpen"));
}

// One row for a property, with the values in the text form in which they are compared. The order
// of rows counts: the three scroll flags come before AutoScroll, and SomeTellTheContainerOfAChange
// expects its notifications in this order.
struct PropertyCase {
  const char* name;
  const char* initial;
  const char* changed;
};

// Flags are -1 and 0.
constexpr PropertyCase kLastingProperties[] = {{"Settings", ",,,", "2400,e,7,2"},
                                               {"CommPort", "", "COM77"},
                                               {"Handshaking", "4", "2"},
                                               {"CTSTimeOut", "0", "11"},
                                               {"DSRTimeOut", "0", "12"},
                                               {"CDTimeOut", "0", "13"},
                                               {"InBufferSize", "16384", "4000"},
                                               {"OutBufferSize", "16384", "5000"},
                                               {"NullDiscard", "0", "-1"},
                                               {"ParityReplace", "", "?"},
                                               {"RThreshold", "0", "14"},
                                               {"SThreshold", "0", "15"},
                                               {"DialMode", "0", "1"},
                                               {"DialTimeOut", "60000", "16"},
                                               {"IgnoreOnComm", "0", "-1"},
                                               {"AutoProcess", "3", "2"},
                                               {"AutoZModem", "-1", "0"},
                                               {"Echo", "0", "-1"},
                                               {"CommEcho", "0", "-1"},
                                               {"InputEcho", "-1", "0"},
                                               {"InputLen", "0", "17"},
                                               {"InputMode", "0", "1"},
                                               {"InTimeOut", "0", "18"},
                                               {"OutTimeOut", "0", "19"},
                                               {"Tracely", "0", "-1"},
                                               {"TracelyEvents", "0", "-1"},
                                               {"TracelyInput", "0", "-1"},
                                               {"TracelyOutput", "0", "-1"},
                                               {"TracelyProperties", "0", "-1"},
                                               {"TracelyWarnings", "0", "-1"},
                                               {"TracelyTransfer", "0", "-1"},
                                               {"AbortTransfer", "0", "-1"},
                                               {"XferProtocol", "5", "6"},
                                               {"XferStatusDialog", "2", "0"},
                                               {"XferPath", "", "C:\\in"},
                                               {"ResumeMethod", "0", "1"},
                                               {"Enabled", "-1", "0"},
                                               {"ProjectFilename", "", "a.pwp"},
                                               {"LookUpInputLen", "0", "20"},
                                               {"LookUpSeparator", "|", ";"},
                                               {"LookUpText", "", "OK;NO"},
                                               {"LookUpTimeOut", "10000", "21"},
                                               {"PhoneNumber", "", "555 0100"},
                                               {"DialStatusDialog", "2", "1"},
                                               {"UseTAPI", "-1", "0"},
                                               {"BackColor", "1", "4"},
                                               {"ForeColor", "15", "14"},
                                               {"Columns", "80", "132"},
                                               {"Rows", "25", "30"},
                                               {"ScrollRows", "0", "100"},
                                               {"Emulation", "4", "0"},
                                               {"EndOfLineMode", "0", "3"},
                                               {"BackSpace", "0", "1"},
                                               {"ColorFilter", "0", "2"},
                                               {"CaptureMode", "0", "1"},
                                               {"CaptureFilename", "", "C:\\capture.txt"},
                                               {"AutoScrollRow", "-1", "0"},
                                               {"AutoScrollColumn", "0", "-1"},
                                               {"AutoScrollKeyboard", "-1", "0"},
                                               {"AutoScroll", "2", "1"},
                                               {"AutoSize", "0", "1"},
                                               {"BorderStyle", "1", "0"},
                                               {"ToolbarVisible", "-1", "0"},
                                               {"StatusbarVisible", "-1", "0"}};

TEST_F(Properties, StartAtTheirDefaultsAndOutliveTheCommObject) {
  const auto expectAll = [&](const char* PropertyCase::*value, const char* when) {
    for (const PropertyCase& row : kLastingProperties) EXPECT_EQ(Text(row.name), row.*value) << row.name << when;
  };
  expectAll(&PropertyCase::initial, " at first");
  // One at a time, so that a member that is wired to its neighbour's field shows.
  for (const PropertyCase& row : kLastingProperties) {
    // When AutoScroll is reached, the rows above it have turned row scrolling off, column
    // scrolling on and keyboard scrolling off, which combine to 2. Setting AutoScroll to 1
    // afterwards doesn't reach back: the flags are still expected to read as they were set.
    EXPECT_EQ(Text(row.name), row.name == std::string("AutoScroll") ? "2" : row.initial) << row.name;
    Set(row.name, row.changed);
  }
  expectAll(&PropertyCase::changed, " once set");
  Host();
  expectAll(&PropertyCase::changed, " in the window");
  // Asks the window itself, as the control could answer from its own copy. Further down the two
  // colours share a byte, background in the upper half: 4 * 16 + 14 = 0x4E.
  EXPECT_EQ(GetAutoZModem(CommWindow()), 0);
  EXPECT_EQ(GetEmulation(CommWindow()), Emulation_TTY);
  EXPECT_EQ(GetParityReplace(CommWindow()), '?');
  EXPECT_EQ(GetColor(CommWindow()), 0x4E);
  EXPECT_FALSE(IsWindowEnabled(CommWindow()));
  host.reset();
  expectAll(&PropertyCase::changed, " after the window");
}

TEST_F(Properties, NewCommObjectHasRtsOnAndNoAutomaticSize) {
  Set("RTSEnable", false);
  Set("AutoSize", AutoSize_Terminal);
  EXPECT_FALSE(Flag("RTSEnable"));
  Host();
  EXPECT_TRUE(Flag("RTSEnable"));
  // Only the window's own setting falls back. AutoSize is also a row of kLastingProperties, where
  // it still reads as set once the window exists.
  EXPECT_EQ(GetAutoSize(CommWindow()), AutoSize_None);
}

TEST_F(Properties, RefusedValuesChangeNothing) {
  Set("Settings", "1200,e,7,2");
  Set("Settings", "9600,x");
  Set("OutTimeOut", 5);
  Set("OutTimeOut", -1);
  Set("CommPort", 2);
  // An empty string is accepted without an error and still leaves COM2 in place, unlike the two
  // values after it.
  EXPECT_EQ(control->put_CommPort(Variant(Bstr())), S_OK);
  EXPECT_EQ(ErrorOfSet("CommPort", true), "800A000D Type mismatch.");
  Variant huge;
  huge.vt = VT_R8;
  huge.dblVal = 1e20;
  EXPECT_EQ(ErrorOfSet("CommPort", huge), "800A000D Type mismatch.");
  Host();
  EXPECT_EQ(Text("Settings"), "1200,e,7,2");
  EXPECT_EQ(Number("OutTimeOut"), 5);
  EXPECT_EQ(Text("CommPort"), "COM2");
}

TEST_F(Properties, ErrorNamesTheControl) {
  ASSERT_EQ(control->put_CommPort(Variant()), HRESULT(0x800A000D));
  EXPECT_EQ(Query<ISupportErrorInfo>(control.Get())->InterfaceSupportsErrorInfo(IID_IKelComm), S_OK);
  ComPtr<IErrorInfo> error;
  // GetErrorInfo hands over the thread's error object and clears it, so a second call would find
  // nothing. It answers S_FALSE if there is none, which is why S_OK is asked for exactly.
  ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
  Bstr source;
  GUID guid{};
  error->GetSource(source.Put());
  error->GetGUID(&guid);
  EXPECT_EQ(source.Ansi(), "Portwright.CommControl.1");
  EXPECT_TRUE(guid == CLSID_KelComm);
}

TEST_F(Properties, FlagsCombineIntoModes) {
  const struct {
    const char* flag;
    bool value;
    const char* mode;
    long expected;
  } steps[] = {{"AutoReceive", false, "AutoProcess", 2},    {"AutoSend", false, "AutoProcess", 0},
               {"AutoReceive", true, "AutoProcess", 1},     {"AutoSend", true, "AutoProcess", 3},
               {"AutoScrollRow", true, "AutoScroll", 4},    {"AutoScrollKeyboard", false, "AutoScroll", 1},
               {"AutoScrollColumn", true, "AutoScroll", 3}, {"AutoScrollRow", false, "AutoScroll", 2},
               {"AutoScrollColumn", false, "AutoScroll", 0}};
  // Steps build on each other. AutoReceive counts 1 and AutoSend 2, so from 3 the mode goes to 2,
  // 0, 1 and back to 3. For scrolling, row alone gives 1, column alone 2, both 3, row with
  // keyboard 4 and nothing 0. Setting AutoScrollRow, which is already on by default, still moves
  // the mode from its default of 2 to 4.
  for (const auto& step : steps) {
    Set(step.flag, step.value);
    EXPECT_EQ(Flag(step.flag), step.value) << step.flag;
    EXPECT_EQ(Number(step.mode), step.expected) << step.flag;
  }
}

// Lives on the test's stack, so the reference counts are constants and nothing deletes it. Whoever
// holds it has to let go before the test ends.
class ChangeSink final : public IPropertyNotifySink {
 public:
  std::vector<DISPID> changed;

  STDMETHODIMP QueryInterface(REFIID, void** result) override { return *result = this, S_OK; }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP OnChanged(DISPID property) override { return changed.push_back(property), S_OK; }
  STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
};

TEST_F(Properties, SomeTellTheContainerOfAChange) {
  ChangeSink changes;
  ComPtr<IConnectionPoint> point;
  DWORD cookie = 0;
  Query<IConnectionPointContainer>(control.Get())->FindConnectionPoint(IID_IPropertyNotifySink, point.Put());
  ASSERT_EQ(point->Advise(&changes, &cookie), S_OK);
  for (const PropertyCase& row : kLastingProperties) Set(row.name, row.changed);
  // `changes` dies with this test while the control belongs to the fixture, so the connection must
  // be cut here.
  point->Unadvise(cookie);
  EXPECT_THAT(changes.changed, ElementsAre(0x01, 0x5A, 0x1D, 0x84, 0x15, 0x32));
}

using Connection = ControlTest;

TEST_F(Connection, StatusTellsHowOpeningWent) {
  EXPECT_EQ(Text("PortStatus"), "");
  Set("CommPort", 99);
  Set("PortOpen", true);
  EXPECT_FALSE(Flag("PortOpen"));
  EXPECT_EQ(Text("PortStatus"), "Port not found");

  Set("Settings", "2400,e,7,2");
  Open();
  EXPECT_EQ(Text("PortStatus"), "Connected");
  EXPECT_EQ(device.State().BaudRate, 2400U);
  const long handle = Number("CommHandle");
  // Opening an open port succeeds and does nothing: the same handle afterwards shows that it
  // wasn't closed and reopened.
  EXPECT_EQ(control->put_PortOpen(1), S_OK);
  EXPECT_EQ(Number("CommID"), handle);

  Set("PortOpen", false);
  EXPECT_EQ(Text("PortStatus"), "Disconnected");
  EXPECT_EQ(Number("CommHandle"), -1);

  Open();
  Host();
  // The window brings a connection of its own, which starts closed; a port opened before Host()
  // doesn't carry over.
  EXPECT_FALSE(Flag("PortOpen"));
  EXPECT_EQ(host->StatusText(0), "Disconnected");
}

// Output would overwrite the file from its start, whether the host or a project file named it.
TEST_F(Connection, AFileIsAPortThatDoesNotExist) {
  const TempFolder folder;
  const std::string notes = folder.Path("notes.txt"), project = folder.Path("a.pwp");
  WriteWholeFile(notes, "keep this");
  WriteWholeFile(project, "[Comm]\r\nPort=" + notes + "\r\n");
  const auto tryToOpen = [&] {
    Set("PortOpen", true);
    EXPECT_FALSE(Flag("PortOpen"));
    EXPECT_EQ(Text("PortStatus"), "Port not found");
    ErrorOfSet("Output", "overwritten");
    Set("PortOpen", false);
  };
  Set("CommPort", notes);
  tryToOpen();
  // Puts another port in place first, so that finding the file's name again proves it was read
  // from the project.
  Set("CommPort", 9);
  Set("ProjectFilename", project);
  Get("DoCommand", {CommCommand_Open});
  EXPECT_EQ(Text("CommPort"), notes);
  tryToOpen();
  EXPECT_EQ(ReadWholeFile(notes), "keep this");
}

TEST_F(Connection, LinesReachTheDevice) {
  Get("put_AllowSending", {false});
  EXPECT_THAT(device.Escapes(), testing::IsEmpty());
  Open();
  // CTS is left out, so the three flags have to read their own bits; RLSD is the carrier signal
  // behind CDHolding.
  device.lines = MS_DSR_ON | MS_RLSD_ON;
  EXPECT_THAT((std::vector{Flag("CTSHolding"), Flag("DSRHolding"), Flag("CDHolding")}), ElementsAre(false, true, true));
  Set("DTREnable", false);
  Set("RTSEnable", false);
  Set("Break", true);
  EXPECT_FALSE(device.dtr || device.rts || Flag("DTRHolding"));
  EXPECT_TRUE(device.isBreaking);
  Get("put_AllowSending", {false});
  // SETXOFF makes the driver act as if an XOFF had arrived, which holds back output; SETXON lifts
  // that again.
  EXPECT_EQ(device.Escapes().back(), DWORD{SETXOFF});
  Get("put_AllowSending", {true});
  EXPECT_EQ(device.Escapes().back(), DWORD{SETXON});
}

using Log = ControlTest;

// Without their time stamps and the heading.
std::vector<std::string> LogLines() {
  std::vector<std::string> lines;
  const std::string log = ReadLog();
  for (const std::string_view line : Split(log, '\n')) {
    // Cuts 13 characters of time stamp and the last character before the line feed: a line of 20
    // leaves 6. Anything up to 14 long has no text, and below that size() - 14 would wrap around.
    if (line.size() > 14 && line.find("Log Started") == line.npos)
      lines.emplace_back(line.substr(13, line.size() - 14));
  }
  return lines;
}

TEST_F(Log, HasALineForEachUseOfAProperty) {
  StartLog();
  Set("TracelyProperties", true);
  Set("Rows", 30);
  Get("CommEcho");
  Set("CommPort", 7);
  Set("PhoneNumber", "12\r");
  Get("Settings");
  Set("XferPath", "unlogged");
  Set("TracelyProperties", false);
  Set("Rows", 31);
  // Turning the switch on is logged, turning it off is not, and XferPath leaves no line at all.
  // Values appear as they were taken, 7 as COM7, and a control character as a Basic expression.
  EXPECT_THAT(LogLines(),
              ElementsAre("KelComm.TracelyProperties = True", "KelComm.Rows = 30", "KelComm.CommEcho returns False",
                          "KelComm.CommPort = \"COM7\"", "KelComm.ProjectPhoneNumber = \"12\" + Chr(13)",
                          "KelComm.Settings returns \",,,\""));
}

TEST_F(Log, IsSilentInADesignerAndWithoutTheMasterSwitch) {
  Set("AutoReceive", false);
  Open();
  for (const char* detail : {"TracelyProperties", "TracelyEvents", "TracelyInput"}) Set(detail, true);
  StartLog();
  site.isUserMode = false;
  Set("Rows", 30);
  site.isUserMode = true;
  Set("Tracely", false);
  EXPECT_FALSE(Flag("Tracely"));
  Set("RThreshold", 1);
  Deliver("x");
  // Waits for the event, so that anything logged on the way to it has been written before the log
  // is read.
  ASSERT_TRUE(sink.WaitFor("Receive"));
  EXPECT_EQ(Text("Input"), "x");
  EXPECT_EQ(ReadLog(), "");
}

TEST_F(Log, EventLinesReadAsTheHostsHandlers) {
  // A name with an index, as in a control array, puts the index in front of the event's own
  // arguments; without any name KelComm stands in.
  const struct {
    std::string name;
    const char* keyPress;
    const char* doubleClick;
  } cases[] = {{"Comm1", "Comm1_KeyPress(65) Event", "Comm1_DblClick() Event"},
               {"Comm1(2)", "Comm1_KeyPress(2, 65) Event", "Comm1_DblClick(2) Event"},
               {"", "KelComm_KeyPress(65) Event", "KelComm_DblClick() Event"}};
  Set("TracelyEvents", true);
  Host();
  DispatchWaitingMessages();
  for (const auto& row : cases) {
    site.displayName = row.name;
    // The name is taken when the properties are pushed, as after a load.
    StartLog();
    ComPtr<IStream> empty;
    CreateStreamOnHGlobal(nullptr, TRUE, empty.Put());
    Query<IPersistStreamInit>(control.Get())->Load(empty.Get());
    // Removes what the loading wrote, but doesn't end the logging: the lines of the two messages
    // still follow.
    DeleteLog();
    SendMessageA(CommWindow(), WM_CHAR, 'A', 0);
    SendMessageA(CommWindow(), WM_RBUTTONDBLCLK, 0, 0);
    EXPECT_THAT(LogLines(), testing::IsSupersetOf({row.keyPress, row.doubleClick}));
  }
}

TEST_F(Log, TwoLinesIgnoreTheSwitches) {
  Set("AutoReceive", false);
  Open();
  DeleteLog();
  Get("Input");
  Set("Output", Variant(ByteArray("hi")));
  EXPECT_THAT(LogLines(), ElementsAre("INPUT (2332): Bytes read = 0, Inbuffercount=0, size=0 ",
                                      "lbound=0, ubound=1, size=2: \"hi\""));
}

}  // namespace
