// The port's and the transfers' events, and what a handler may do inside them.
#include "control/fixture/control_fixture.h"
#include "control/fixture/script_host.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Without a window, and in one: the events take different ways.
class Events : public ControlTest, public testing::WithParamInterface<bool> {
 protected:
  // Tests that need automatic receiving switch it on again themselves; the others read the data in
  // their own handlers.
  Events() {
    Set("XferStatusDialog", StatusDialog_Hidden);
    Set("XferPath", local.Path());
    Set("AutoReceive", false);
  }

  // Hosting comes before the port is opened, so that the whole connection runs in one of the two
  // ways. The last step throws away the events of opening, which leaves the lists below with what
  // the test itself has caused.
  void Connect() {
    if (GetParam()) Host();
    Set("Interval", 10);
    Open();
    sink.Take();
  }

  void StartSender(const std::string& contents) {
    WriteWholeFile(remote.Path("a.bin"), contents);
    // The exec replaces the shell by sz, so the peer is the sending program itself. Its ZModem
    // start is what sets off an automatic download.
    cable.RunPeer("exec sz -b " + remote.LinuxPath("a.bin"));
  }

  TempFolder local;
  TempFolder remote;
};

INSTANTIATE_TEST_SUITE_P(, Events, testing::Bool(),
                         [](const auto& run) { return run.param ? "Hosted" : "Windowless"; });

TEST_P(Events, OnCommComesFirstUnlessIgnored) {
  Connect();
  std::vector<long> codes;
  sink.on["OnComm"] = [&](auto) { codes.push_back(Number("CommEvent")); };
  // Reading takes the byte out of the buffer, so that it does not count towards RThreshold again.
  sink.on["Receive"] = [&](auto) { Get("Input"); };
  // With an empty output queue the condition for Send stays true, so the handler switches the
  // event off after the first one.
  sink.on["Send"] = [&](auto) { Set("SThreshold", 0); };
  Set("RThreshold", 1);
  cable.Send("x");
  ASSERT_TRUE(sink.WaitFor("Receive"));
  // Sets ring and carrier and at the same time drops CTS and DSR, so this one assignment causes
  // four events.
  device.lines = MS_RING_ON | MS_RLSD_ON;
  ASSERT_TRUE(sink.WaitFor("CarrierChanged"));
  EXPECT_THAT(sink.Take(), ElementsAre("OnComm", "Receive", "OnComm", "CTSChanged", "OnComm", "DSRChanged", "OnComm",
                                       "Ring", "OnComm", "CarrierChanged"));
  // The codes are read inside OnComm, which therefore already tells the event that follows it: 2
  // Receive, 3 CTS, 4 DSR, 6 ring, 5 carrier.
  EXPECT_THAT(codes, ElementsAre(2, 3, 4, 6, 5));

  Set("IgnoreOnComm", true);
  Set("SThreshold", 1);
  ASSERT_TRUE(sink.WaitFor("Send"));
  EXPECT_THAT(sink.Take(), ElementsAre("Send"));
}

TEST_P(Events, AnErrorIsOnlyOnCommAndALineInTheLog) {
  Connect();
  Set("TracelyEvents", true);
  StartLog();
  std::vector<long> codes;
  // Both properties are read while the event is being handled, and both must hold the error's
  // code.
  sink.on["OnComm"] = [&](auto) { codes = {Number("CommEvent"), Number("CommError")}; };
  device.errors = CE_FRAME;
  ASSERT_TRUE(WaitUntil([&] { return !codes.empty(); }));
  EXPECT_THAT(codes, ElementsAre(Error_Framing, Error_Framing));
  EXPECT_THAT(sink.Take(), ElementsAre("OnComm"));
  EXPECT_THAT(ReadLog(), HasSubstr("KelComm_Framing Error() Event"));
}

TEST_P(Events, AutomaticLookUpTellsWhatCame) {
  Set("AutoReceive", true);
  Set("LookUpText", "login:|$");
  Set("LookUpInputLen", 40);
  Set("LookUpTimeOut", 0);
  Connect();
  std::string found;
  // Reads the results inside the event. The "$" is the second of the two texts, so its index is 1.
  sink.on["LookUp"] = [&](auto) { found = Text("LookUp") + " " + Text("LookUpInput"); };
  cable.Send("ready$");
  ASSERT_TRUE(sink.WaitFor("LookUp"));
  EXPECT_EQ(found, "1 ready");
  EXPECT_THAT(sink.Take(), ElementsAre("OnComm", "LookUp"));
}

TEST_P(Events, AutomaticDownloadGoesStepByStepIntoXferPath) {
  Set("AutoReceive", true);
  Set("IgnoreOnComm", true);
  Connect();
  // PrepareFile comes before the file is created, so a handler can still choose another name for
  // it here.
  sink.on["PrepareFile"] = [&](auto) { Set("XferDestFilename", local.Path("renamed.bin")); };
  std::string finished;
  sink.on["FinishFile"] = [&](auto) { finished = Text("XferFileSize") + " " + Text("XferTransferred"); };
  const std::string contents = RandomBytes(5000);
  StartSender(contents);
  ASSERT_TRUE(sink.WaitFor("FinishFileTransfer"));
  std::vector<std::string> events = sink.Take();
  // How many blocks are reported depends on timing, so they are taken out of the list; there must
  // have been at least one.
  EXPECT_GT(std::erase(events, "TransferBlock"), 0U);
  EXPECT_THAT(events, ElementsAre("PrepareFile", "StartFile", "FinishFile", "FinishFileTransfer"));
  EXPECT_EQ(finished, "5000 5000");
  // Compared with == so that a failure does not print 5000 random bytes.
  EXPECT_TRUE(ReadWholeFile(local.Path("renamed.bin")) == contents);
}

TEST_P(Events, NoAutomaticDownloadWhenTheHostSaidNo) {
  Set("AutoReceive", true);
  Set("AutoZModem", false);
  Connect();
  // The start of a ZModem transfer as a sender announces it. The literal is split after \x18
  // because the B that follows is a hexadecimal digit and would become part of the escape.
  cable.Send(
      "rz\r**\x18"
      "B00000000000000\r\nshown");
  EXPECT_TRUE(WaitUntil([&] { return Text("Contents").find("shown") != std::string::npos; }));
  EXPECT_EQ(GetTransferType(CommWindow()), 0);
}

TEST_P(Events, UploadSucceedsOrIsAborted) {
  Connect();
  // Left over from before, as it were. Upload clears it even when it fails with a missing file;
  // otherwise the flag would be taken for a request to abort the next transfer.
  Set("AbortTransfer", true);
  EXPECT_EQ(ErrorOfSet("Upload", "missing.bin"), "800A0035 File not found.");
  EXPECT_FALSE(Flag("AbortTransfer"));

  WriteWholeFile(local.Path("up.bin"), "contents");
  cable.RunPeer(Format("cd %s && exec rz -b", remote.LinuxPath().c_str()));
  // A name without a folder is looked for in XferPath, which is the local folder.
  Set("Upload", "up.bin");
  // A handler that starts the next transfer does not take the first one's last event away.
  sink.on["OnComm"] = [&](auto) {
    // OnComm also comes for other events and once more for the aborted download; only success may
    // start the second transfer, or the handler would go on starting them.
    if (Number("XferStatus") != TransferStatus_Success) return;
    Set("Download", "");
    Set("AbortTransfer", true);
  };
  ASSERT_TRUE(sink.WaitFor("FinishFileTransfer"));
  EXPECT_EQ(ReadWholeFile(remote.Path("up.bin")), "contents");
  EXPECT_FALSE(Flag("WaitUntilEndOfTransfer"));
  EXPECT_TRUE(sink.WaitFor("AbortFileTransfer"));
  // Stays set after the abort, so a host can still see it when the transfer is over.
  EXPECT_TRUE(Flag("AbortTransfer"));
}

enum class Deed { kRelease, kClosePort, kDisconnect };

// The event, and what its handler does.
class Handler : public ControlTest, public testing::WithParamInterface<std::tuple<std::string, Deed>> {
 protected:
  // For a release the host goes first and the test's own reference after it, so that the last
  // outside reference disappears while the control is still raising the event.
  void Act() {
    switch (std::get<Deed>(GetParam())) {
      case Deed::kRelease:
        host.reset();
        return control.Reset();
      case Deed::kClosePort:
        return Set("PortOpen", false);
      case Deed::kDisconnect:
        return sink.Disconnect(control.Get());
    }
  }

  void CauseWindowEvent(const std::string& event) {
    Host();
    Open();
    // Fetched now, because a handler that releases the control also destroys the host, and the
    // messages below are still sent to this handle.
    const HWND terminal = host->Terminal();
    // Armed after hosting and opening, which may raise events of the same name, such as Paint.
    Arm(event);
    if (event == "Command") return host->ClickButton(2005);
    // This only marks the window as needing paint. The event comes when messages are next
    // dispatched.
    if (event == "Paint") InvalidateRect(terminal, nullptr, TRUE);
    if (event == "Hide") ShowWindow(host->ControlWindow(), SW_HIDE);
    for (const UINT message :
         {WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
      SendMessageA(terminal, message, 0, 0);
  }

  void CausePortEvent(const std::string& event) {
    // Receive and Send need the data and the queue left to the host; the other events are tested
    // on a terminal that receives by itself, which LookUp and the automatic download require.
    Set("AutoReceive", event != "Receive" && event != "Send");
    Set("LookUpText", "x");
    Set("RThreshold", 1);
    // Only polling sees the line's changes and an empty output queue here.
    if (event == "Send" || event == "CarrierChanged") Set("Interval", 10);
    Open();
    Arm(event);
    if (event == "Send") {
      // Set after arming, because the queue is already empty and the event may follow at once.
      Set("SThreshold", 1);
    } else if (event == "CarrierChanged") {
      device.lines = MS_RLSD_ON;
    } else if (event == "OnComm") {
      // Raised inside a member, on which the test holds no reference of its own.
      device.errors = CE_BREAK;
      long count = 0;
      // The result must be S_OK although the handler may have released the control in the middle
      // of this very call.
      EXPECT_EQ(control->get_InBufferCount(&count), S_OK);
    } else if (event == "Receive" || event == "LookUp") {
      cable.Send("xx");
    } else {
      WriteWholeFile(folder.Path("sent"), RandomBytes(3000));
      Set("XferPath", TempFolder().Path());
      cable.RunPeer("exec sz -b " + folder.LinuxPath("sent"));
    }
  }

  void Arm(const std::string& event) {
    // Works once: the table of handlers is emptied before the deed, so events that the deed itself
    // causes do not start it again. The flag is set last, when the deed has returned.
    sink.on[event] = [this](auto) {
      sink.on.clear();
      Act();
      hasActed = true;
    };
  }

  TempFolder folder;
  bool hasActed = false;
};

TEST_P(Handler, MayDoThis) {
  const auto& [event, deed] = GetParam();
  // Cuts off the six letters of "Window": "WindowPaint" becomes "Paint". Names without that prefix
  // are events of the port or of a transfer.
  if (event.starts_with("Window")) {
    CauseWindowEvent(event.substr(6));
  } else {
    CausePortEvent(event);
  }
  ASSERT_TRUE(WaitUntil([&] { return hasActed; }));
  // Lets messages that were still queued arrive at the control, or at what remains of it, before
  // its state is checked.
  DispatchWaitingMessages();
  if (deed == Deed::kRelease) {
    // Nothing may keep a released control alive. The other two deeds leave it in place, and
    // disconnecting the sink must not close the port.
    EXPECT_EQ(CommWindow(), nullptr);
  } else {
    EXPECT_EQ(Flag("PortOpen"), deed != Deed::kClosePort);
  }
}

std::string NameOf(const testing::TestParamInfo<Handler::ParamType>& run) {
  // In the order of Deed, whose value is the index: kRelease on WindowPaint gives
  // "WindowPaintReleases".
  constexpr const char* kDeeds[] = {"Releases", "ClosesThePort", "Disconnects"};
  return std::get<std::string>(run.param) + kDeeds[static_cast<int>(std::get<Deed>(run.param))];
}

// Runs 19 events with 3 deeds each, 57 cases. A new event needs a branch in one of the two
// functions that cause events, or its case waits in vain.
INSTANTIATE_TEST_SUITE_P(
    , Handler,
    testing::Combine(testing::Values("OnComm", "Receive", "Send", "CarrierChanged", "LookUp", "PrepareFile",
                                     "TransferBlock", "FinishFileTransfer", "WindowKeyDown", "WindowKeyPress",
                                     "WindowKeyUp", "WindowMouseMove", "WindowMouseDown", "WindowMouseUp",
                                     "WindowClick", "WindowDblClick", "WindowPaint", "WindowHide", "WindowCommand"),
                     testing::Values(Deed::kRelease, Deed::kClosePort, Deed::kDisconnect)),
    NameOf);

struct Script {
  const wchar_t* language;
  const wchar_t* handlers;
};

// GoogleTest finds this by its name and argument type and prints the language; without it, a
// failure would show the bytes of the two pointers.
void PrintTo(const Script& script, std::ostream* out) { *out << ToAnsi(script.language); }

// Handlers in the system's script engines, which reach the control as the script's named item.
class ScriptHandlers : public OpenControlTest, public testing::WithParamInterface<Script> {
 protected:
  // Counts the sinks that are attached to the control's event interface.
  int Connections() {
    ComPtr<IConnectionPoint> point;
    ComPtr<IEnumConnections> connections;
    EXPECT_EQ(As<IConnectionPointContainer>()->FindConnectionPoint(DIID__IKelCommEvents, point.Put()), S_OK);
    EXPECT_EQ(point->EnumConnections(connections.Put()), S_OK);
    int count = 0;
    for (CONNECTDATA connection{}; connections->Next(1, &connection, nullptr) == S_OK; ++count) {
      // Next hands out a reference with each connection. Without this release the count itself
      // would keep the sinks alive.
      connection.pUnk->Release();
    }
    return count;
  }
};

// The variable needs no first value here, because VBScript joins an empty one as an empty text.
constexpr Script kVBScript{L"VBScript",
                           LR"(
Dim log
Sub comm_OnComm()
  log = log & "OnComm " & comm.CommEvent & ", "
End Sub
Sub comm_Receive()
  log = log & "Receive " & comm.Input & ", "
End Sub
)"};

// Here the variable must start as "", or the log would begin with "undefined".
constexpr Script kJScript{L"JScript",
                          LR"(
var log = "";
function comm_OnComm() { log += "OnComm " + comm.CommEvent + ", "; }
function comm_Receive() { log += "Receive " + comm.Input + ", "; }
)"};

INSTANTIATE_TEST_SUITE_P(, ScriptHandlers, testing::Values(kVBScript, kJScript),
                         [](const auto& run) { return ToAnsi(run.param.language); });

TEST_P(ScriptHandlers, ReadTheEventAndTheDataInOrder) {
  ScriptHost script(GetParam().language, control.Get(), L"comm");
  // Counted after the script host exists, so that what it connects on its own is not mistaken for
  // a handler of the script.
  const int before = Connections();
  script.Run(GetParam().handlers);
  // Wine's engines connect no handler of a named item by themselves, so the host does, as its ConnectObject would.
  EXPECT_EQ(Connections(), before);
  script.ConnectObject(L"comm_");
  // Leaves the incoming data in the buffer for the script's handler to read.
  Set("AutoProcess", 0);
  Set("RThreshold", 1);
  for (const char* byte : {"a", "b"}) {
    cable.Send(byte);
    // The second byte is sent when the first has been logged, so the two cannot arrive together
    // and share one event.
    ASSERT_TRUE(WaitUntil([&] { return script.Variable("log").ends_with(Format("Receive %s, ", byte)); }));
  }
  EXPECT_EQ(script.Variable("log"), "OnComm 2, Receive a, OnComm 2, Receive b, ");
  EXPECT_THAT(script.errors, testing::IsEmpty());
}

using ScriptEngine = ControlTest;

TEST_F(ScriptEngine, JScriptCannotBindAHandlerOfItsOwnUnderWine) {
  ScriptHost script(L"JScript", control.Get(), L"comm");
  script.Run(L"function comm::OnComm() {}");
  // Wine's engine asks the item to bind the handler (IBindEventHandler), which only an HTML document's objects do.
  EXPECT_THAT(script.errors, ElementsAre("1: 80004002"));
}

using Waiting = OpenControlTest;

TEST_F(Waiting, MemberOutlastsTheHostsLastReference) {
  Set("InTimeOut", static_cast<long>(kPatience));
  const WhenReady release = DuringWait([&] {
    // Happens inside the call below, which then has to receive the line without a reference from
    // outside.
    control.Reset();
    cable.Send("line\r");
  });
  Bstr line;
  EXPECT_EQ(control->get_LineInput(line.Put()), S_OK);
  EXPECT_EQ(line.Ansi(), "line");
  // Nothing else holds the control, so it must be gone, together with its window, once the member
  // has returned.
  EXPECT_EQ(CommWindow(), nullptr);
}

}  // namespace
