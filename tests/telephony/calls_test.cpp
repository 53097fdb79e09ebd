#include "platform/format.h"
#include "resources/small_dialogs_ids.h"
#include "rig/dialog_driver.h"
#include "rig/process_usage.h"
#include "telephony/telephony_fixture.h"

using testing::HasSubstr;
using testing::IsEmpty;

namespace {

const Texts kCarrierChanged{"CarrierChanged"};

class Calls : public TelephonyTest {
 protected:
  void ExpectDataBothWays() {
    Set("Output", "to the far side");
    EXPECT_EQ(cable.Receive(15), "to the far side");
    Deliver("and back");
    EXPECT_EQ(Text("Input"), "and back");
  }

  void ExpectClosed(const std::string& status) {
    EXPECT_FALSE(Flag("PortOpen"));
    EXPECT_FALSE(Flag("CDHolding"));
    EXPECT_EQ(Text("PortStatus"), status);
  }

  void LetItRing() { telephony->dialStates = {{LINECALLSTATE_DIALING}, {LINECALLSTATE_RINGBACK}}; }
  void LetItConnect() { telephony->dialStates = {{LINECALLSTATE_CONNECTED}}; }

  void TakeCall() {
    telephony->Offer(kDeskDevice);
    ASSERT_TRUE(WaitUntil([&] { return Flag("PortOpen"); }));
  }

  [[nodiscard]] bool WaitUntilListening() {
    return WaitUntil([&] { return telephony->CountCalls() == 0 && telephony->IsListening(kDeskDevice); });
  }
};

TEST_F(Calls, DialCarriesDataUntilTheHostHangsUp) {
  Set("Settings", "19200,n,8,1");
  Set("CommPort", "rack MODEM 33.6 in the second slot of the upper shelf (leased line capable)");
  for (const bool byPortOpen : {true, false}) {
    ASSERT_EQ(Dial(), "Connected");
    EXPECT_TRUE(Flag("CDHolding"));
    EXPECT_EQ(sink.Take(), kCarrierChanged);
    ExpectDataBothWays();

    const auto port = static_cast<HANDLE>(LongToHandle(Number("CommHandle")));
    if (byPortOpen) {
      Set("PortOpen", false);
    } else {
      EXPECT_TRUE(Flag("HangUp"));
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(port, &flags));
    ASSERT_TRUE(WaitForIdleLine());
    ExpectClosed("Disconnected");
    EXPECT_EQ(sink.Take(), kCarrierChanged);
  }

  const DialledCall& call = telephony->dialled.at(0);
  EXPECT_EQ(call.device, kRackDevice);
  EXPECT_EQ(call.number, "555 0100");
  EXPECT_EQ(call.parameters.dwMaxRate, 19200);
  EXPECT_EQ(call.parameters.dwMediaMode, LINEMEDIAMODE_DATAMODEM);
  EXPECT_EQ(call.parameters.DialParams.dwWaitForDialtone, 4000);
}

TEST_F(Calls, FarSideHangsUp) {
  Host();
  ASSERT_EQ(Dial(), "Connected");
  EXPECT_EQ(host->StatusText(0), "Connected");
  sink.Take();
  telephony->Report({LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL});
  ASSERT_TRUE(WaitForIdleLine());
  ExpectClosed("Disconnected");
  EXPECT_EQ(Number("CommHandle"), -1);
  EXPECT_EQ(host->StatusText(0), "Disconnected");
  EXPECT_EQ(sink.Take(), kCarrierChanged);

  ASSERT_EQ(Dial(), "Connected");
  telephony->Report({LINECALLSTATE_IDLE});  // with no word of a disconnection
  ASSERT_TRUE(WaitForIdleLine());
  ExpectClosed("Disconnected");
}

TEST_F(Calls, CallEndsWhileTheHostIsReading) {
  ASSERT_EQ(Dial(), "Connected");
  Set("InTimeOut", 600'000);
  FakeClock clock;
  const auto farSide = DuringWait([&] { telephony->Report({LINECALLSTATE_DISCONNECTED}); });
  const WhenReady timeOut([&] { return telephony->CountLines() == 0; }, [&] { clock.Advance(600'000); });
  EXPECT_EQ(Text("LineInput"), "");
  ExpectClosed("Disconnected");
}

TEST_F(Calls, FailedDialSaysWhy) {
  const struct {
    CallState last;
    const char* status;
  } cases[] = {{{LINECALLSTATE_BUSY}, ""},
               {{LINECALLSTATE_IDLE}, ""},
               {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_BUSY}, "Busy"},
               {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NODIALTONE}, "No Dial Tone"},
               {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_REJECT}, "Call rejected"},
               {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NOANSWER}, "No Answer"},
               {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_BADADDRESS}, "Bad Address"},
               {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_UNREACHABLE}, "Destination Unreachable"},
               {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_CONGESTION}, "Canceled"}};
  for (const auto& [last, status] : cases) {
    SCOPED_TRACE(Format("state %lX, mode %lX", last.state, last.detail));
    telephony->dialStates = {{LINECALLSTATE_DIALING}, last};
    Dial();
    ExpectClosed(status);
    EXPECT_EQ(sink.Take(), last.state == LINECALLSTATE_DISCONNECTED ? kCarrierChanged : Texts());
    EXPECT_EQ(telephony->CountLines(), 0);
  }
}

TEST_F(Calls, RefusedDialSaysWhy) {
  for (const auto& [function, status] : {std::pair{"lineOpen", "Connection unavailable"},
                                         {"lineMakeCall", "No Dial Tone"},
                                         {"lineGetID", "Connection unavailable"}}) {
    SCOPED_TRACE(function);
    telephony->errors = {{function, LINEERR_OPERATIONFAILED}};
    Dial();
    ASSERT_TRUE(WaitForIdleLine());
    ExpectClosed(status);
  }
  telephony->errors.clear();

  telephony->dialReply = LINEERR_CALLUNAVAIL;
  EXPECT_EQ(Dial(), "No Dial tone");
  telephony->dialReply = LINEERR_NOMEM;
  EXPECT_EQ(Dial(), "Canceled");
  Set("PhoneNumber", "");
  Dial();
  ExpectClosed("Phone number required");
  EXPECT_THAT(sink.Take(), IsEmpty());
  EXPECT_EQ(telephony->CountLines(), 0);
}

TEST_F(Calls, ResultThatComesBeforeTheDialHasReturnedIsKept) {
  telephony->isHasty = true;
  telephony->dialStates = {{LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_BUSY}};
  EXPECT_EQ(Dial(), "Busy");
  LetItConnect();
  EXPECT_EQ(Dial(), "Connected");
}

TEST_F(Calls, CanonicalNumberIsTranslatedForTheLocation) {
  EXPECT_EQ(Text("TranslatePhoneNumber", {"+1 (212) 555 0100"}), "T555 0100");
  EXPECT_EQ(Text("TranslatePhoneNumber", {"+nonsense"}), "");
  Set("Location", "Office");
  Set("PhoneNumber", "+1 (212) 555 0100");
  ASSERT_EQ(Dial(), "Connected");
  EXPECT_EQ(telephony->dialled.at(0).number, "T9,001212555 0100");
  Set("CommPort", cable.PortNumber());
  EXPECT_EQ(Text("TranslatePhoneNumber", {"+1 (212) 555 0100"}), "");
}

TEST_F(Calls, NumberIsDialledWholeOrNotAtAll) {
  telephony->locations[0].outsideLine = std::string(125, ',');
  for (const std::string& number : {std::string(128, '5'), std::string(70'000, '5'),
                                    std::string("555\0"
                                                "0100",
                                                8),
                                    std::string("+nonsense"), std::string("+1 (212) 555 0100")}) {
    Set("PhoneNumber", number);
    EXPECT_EQ(Dial(), "Bad Address") << number.substr(0, 20);
  }
  EXPECT_THAT(telephony->dialled, IsEmpty());
  Set("PhoneNumber", std::string(127, '5'));
  EXPECT_EQ(Dial(), "Connected");
  EXPECT_EQ(telephony->dialled.at(0).number, std::string(127, '5'));
}

TEST_F(Calls, ControlWithoutAPortNameDialsTheFirstModemForAScript) {
  control = CreateControl();
  const Variant extension = Get("ScriptExtension");
  EXPECT_EQ(AsLong(CallMember(*extension.pdispVal, "Dial", DISPATCH_METHOD, {"555 0199"}).value), -1);
  EXPECT_EQ(telephony->dialled.at(0).device, kDeskDevice);
  EXPECT_EQ(telephony->dialled.at(0).number, "555 0199");
  CallMember(*extension.pdispVal, "HangUp", DISPATCH_METHOD, {});
  EXPECT_TRUE(WaitForIdleLine());
  Set("CommPort", "");
  EXPECT_EQ(Text("CommPort"), kDeskModem);
}

TEST_F(Calls, DialBoxCancels) {
  Host();
  sink.Take();
  LetItRing();
  for (const StatusDialog mode : {StatusDialog_Modal, StatusDialog_Modeless}) {
    Set("DialStatusDialog", mode);
    const auto user = DuringWait([&] {
      Settle();
      EXPECT_EQ(host->StatusText(0), "Dialing 555 0100");
      EXPECT_EQ(Number("CommandState", {CommCommand_Connect}), CommandState_Disabled);
      EXPECT_EQ(IsWindowEnabled(host->Form()), mode == StatusDialog_Modeless);
      EXPECT_EQ(ErrorOfSet("PortOpen", true),
                "800A0005 Cannot access the PortOpen property until the PortOpen property has returned.");
      const DialogDriver box(FindDialog("Dial"));
      EXPECT_EQ(box.Text(IDC_DIAL_STATUS), "Dialing...");
      if (mode == StatusDialog_Modal) box.Inspect("dialling");
      box.Click(IDCANCEL);
    });
    Dial();
    ExpectClosed("Canceled");
    EXPECT_EQ(sink.Take(), kCarrierChanged);  // of the box's hang-up
    EXPECT_EQ(host->StatusText(0), "Canceled");
    EXPECT_EQ(FindDialog("Dial"), nullptr);
    EXPECT_TRUE(IsWindowEnabled(host->Form()));
    EXPECT_EQ(telephony->CountLines(), 0);
  }
}

TEST_F(Calls, ToolbarConnectsConfiguresAndDisconnects) {
  Host();
  Set("AutoReceive", true);
  Get("DoCommand", {CommCommand_PortProperties});
  EXPECT_THAT(telephony->configDialogs, testing::ElementsAre(testing::Pair(kDeskDevice, host->ControlWindow())));
  Get("DoCommand", {CommCommand_Connect});
  cable.Send("Welcome");
  EXPECT_TRUE(WaitUntil([&] { return Text("Contents").starts_with("Welcome"); }));
  Get("DoCommand", {CommCommand_Disconnect});
  EXPECT_TRUE(WaitForIdleLine());
}

TEST_F(Calls, DialWithoutAnAnswerFromTapiCanBeEnded) {
  telephony->dialReply.reset();
  const std::pair<std::function<void()>, Texts> ways[] = {{[&] { EXPECT_TRUE(Flag("HangUp")); }, kCarrierChanged},
                                                          {[&] { Set("PortOpen", false); }, kCarrierChanged},
                                                          {[] { PostQuitMessage(7); }, {}}};
  for (const auto& [way, events] : ways) {
    const auto user = DuringWait([&] {
      EXPECT_EQ(FindDialog("Dial"), nullptr);
      way();
    });
    EXPECT_EQ(Dial(), "Canceled");
    EXPECT_EQ(sink.Take(), events);
    EXPECT_EQ(telephony->CountLines(), 0);
  }
  MSG quit{};
  ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 7);
}

TEST_F(Calls, DialEndsWhenTheHostLetsGoOfTheControl) {
  LetItRing();
  const auto release = DuringWait([&] { control.Reset(); });
  EXPECT_EQ(control.Get()->put_PortOpen(VARIANT_TRUE), S_OK);
  EXPECT_EQ(telephony->CountApplications(), 0);

  RenewControl();
  Host();
  Set("DialStatusDialog", StatusDialog_Modal);
  const auto closeForm = DuringWait([&] { host.reset(); });
  EXPECT_EQ(Dial(), "Canceled");
}

TEST_F(Calls, WhatIsLeftOfOneCallDoesNotEndTheNextConnection) {
  ASSERT_EQ(Dial(), "Connected");
  telephony->dropReply = LINEERR_OPERATIONFAILED;
  Set("PortOpen", false);
  telephony->Report({LINECALLSTATE_DISCONNECTED});
  telephony->dropReply = 0;
  ASSERT_EQ(Dial(), "Connected");

  telephony->Report({LINECALLSTATE_DISCONNECTED});
  Set("PortOpen", false);
  Open();
  ASSERT_TRUE(WaitForIdleLine());
  EXPECT_EQ(Text("PortStatus"), "Connected");
  ExpectDataBothWays();
}

TEST_F(Calls, CallThatCannotBeDroppedFreesTheLine) {
  ASSERT_EQ(Dial(), "Connected");
  telephony->dropReply = LINEERR_OPERATIONFAILED;
  EXPECT_TRUE(Flag("HangUp"));
  ASSERT_TRUE(WaitForIdleLine());

  ASSERT_EQ(Dial(), "Connected");
  telephony->errors["lineDrop"] = LINEERR_OPERATIONFAILED;
  EXPECT_FALSE(Flag("HangUp"));
  EXPECT_EQ(telephony->CountLines(), 0);
}

TEST_F(Calls, HandlerRedialsWhenTheCallIsLost) {
  ASSERT_EQ(Dial(), "Connected");
  sink.on["CarrierChanged"] = [&](auto&) { Set("PortOpen", true); };
  telephony->Report({LINECALLSTATE_DISCONNECTED});
  Settle();
  ASSERT_TRUE(WaitUntil([&] { return Flag("PortOpen"); }));
  EXPECT_EQ(telephony->dialled.size(), 2);
  ExpectDataBothWays();
}

TEST_F(Calls, HangUpClosesASerialPortAndMayBeReadInItsOwnEvent) {
  Open();
  sink.on["CarrierChanged"] = [&](auto&) { Get("HangUp"); };
  EXPECT_TRUE(Flag("HangUp"));
  ExpectClosed("Disconnected");
  EXPECT_EQ(sink.Take(), kCarrierChanged);
}

TEST_F(Calls, IncomingCallIsAnsweredAndTheLineIsReadyForTheNext) {
  Set("AnswerCalls", true);
  EXPECT_EQ(telephony->ringsBeforeAnswer, 5);
  EXPECT_EQ(Dial(), "Connection unavailable");
  for (const bool byCaller : {true, false, true}) {
    telephony->Ring(kDeskDevice);
    telephony->Ring(kDeskDevice);
    TakeCall();
    EXPECT_EQ(sink.Take(), (Texts{"Ring", "Ring", "NewConnection", "CarrierChanged"}));
    EXPECT_EQ(Text("PortStatus"), "Connected");
    telephony->Report({LINECALLSTATE_CONNECTED, LINECONNECTEDMODE_ACTIVE});
    ExpectDataBothWays();

    if (byCaller) telephony->Report({LINECALLSTATE_DISCONNECTED, LINEDISCONNECTMODE_NORMAL});
    if (!byCaller) Get("HangUp");
    ASSERT_TRUE(WaitUntilListening());
    ExpectClosed("Disconnected");
    EXPECT_EQ(sink.Take(), kCarrierChanged);
    EXPECT_TRUE(Flag("AnswerCalls"));
  }
}

TEST_F(Calls, AnswerCallsTellsWhetherTheLineIsListening) {
  StartLog();
  Set("TracelyProperties", true);
  const auto put = [&](bool value, const char* outcome, bool isListening) {
    DeleteLog();
    Set("AnswerCalls", value);
    EXPECT_THAT(ReadLog(), HasSubstr(Format(".AnswerCalls (%s)  = %s", outcome, value ? "True" : "False")));
    EXPECT_EQ(Flag("AnswerCalls"), isListening) << outcome;
    EXPECT_EQ(telephony->IsListening(kDeskDevice), isListening) << outcome;
  };
  put(true, "succeeded", true);
  put(true, "no change", true);
  Get("HangUp");
  put(true, "succeeded", true);
  put(false, "succeeded", false);
  Set("CommPort", kVoiceLine);
  put(true, "failed", false);
  Set("CommPort", cable.PortNumber());
  put(true, "modem not found", false);
}

TEST_F(Calls, EndOfAnsweringEndsTheCallAndFreesTheLine) {
  Set("AnswerCalls", true);
  TakeCall();
  sink.Take();
  Set("AnswerCalls", false);
  ExpectClosed("Disconnected");
  EXPECT_EQ(sink.Take(), kCarrierChanged);
  EXPECT_EQ(Dial(), "Connected");
}

TEST_F(Calls, IncomingCallThatComesToNothingLeavesTheLineReady) {
  Set("AnswerCalls", true);
  telephony->errors["lineGetID"] = LINEERR_OPERATIONFAILED;
  telephony->Offer(kDeskDevice);
  ASSERT_TRUE(WaitUntilListening());
  telephony->errors.clear();

  telephony->Offer(kDeskDevice);
  Set("AnswerCalls", false);
  Set("AnswerCalls", true);
  Settle();
  EXPECT_THAT(sink.Take(), IsEmpty());
  TakeCall();
}

TEST_F(Calls, HandlerServesAWholeCall) {
  Set("AnswerCalls", true);
  std::string name;
  sink.on["NewConnection"] = [&](auto&) {
    cable.Send("guest\r");
    name = Text("HostInput", {20});
    telephony->Report({LINECALLSTATE_DISCONNECTED});
    EXPECT_TRUE(WaitUntil([&] { return !Flag("PortOpen"); }));
  };
  telephony->Offer(kDeskDevice);
  ASSERT_TRUE(WaitUntilListening());
  EXPECT_EQ(name, "guest");
}

TEST_F(Calls, HangUpInTheEventOfALostCallLeavesTheLineReady) {
  Set("AnswerCalls", true);
  TakeCall();
  sink.on["CarrierChanged"] = [&](auto&) {
    Settle();
    Get("HangUp");
  };
  telephony->Report({LINECALLSTATE_DISCONNECTED});
  telephony->Report({LINECALLSTATE_IDLE});
  EXPECT_TRUE(WaitUntilListening());
}

TEST_F(Calls, HandlerHangsUpOrReleasesTheControlInAnyEvent) {
  for (const char* event : {"Ring", "NewConnection", "CarrierChanged"}) {
    for (const bool releases : {false, true}) {
      SCOPED_TRACE(Format("%s, releases: %d", event, releases));
      RenewControl();
      Set("AnswerCalls", true);
      bool hasActed = false;
      sink.on[event] = [&](auto&) {
        hasActed = true;
        if (releases) control.Reset();
        if (!releases) Get("HangUp");
      };
      telephony->Ring(kDeskDevice);
      telephony->Offer(kDeskDevice);
      ASSERT_TRUE(WaitUntil([&] { return hasActed && telephony->CountCalls() == 0; }));
      EXPECT_EQ(telephony->CountApplications(), releases ? 0 : 1);
      if (!releases) ExpectClosed("Disconnected");
      sink.on.clear();
    }
  }
}

TEST_F(Calls, ControlReleasedDuringACallLeavesNothingBehind) {
  const auto callAndRelease = [&] {
    RenewControl();
    Set("CommPort", kRackModem);
    ASSERT_EQ(Dial(), "Connected");
    control.Reset();
  };
  callAndRelease();
  const int handles = CountHandles();
  const int threads = CountThreads();
  for (int round = 0; round < 5; ++round) callAndRelease();
  EXPECT_TRUE(WaitUntil([&] { return CountHandles() <= handles && CountThreads() <= threads; }));
}

TEST_F(Calls, MessagesAreTraced) {
  DeleteLog();
  Dial();
  telephony->Post({0, LINE_CALLINFO, 0, 0, 0, 0});
  telephony->Post({0, PHONE_BUTTON, 0, 0, 0, 0});
  telephony->Report({LINECALLSTATE_UNKNOWN});
  Settle();
  for (const char* line : {"\nLine message received: LINE_REPLY\n", "LINE_CALLSTATE  Dial toneNormal\n",
                           "LINE_CALLSTATE  Connected\n", "Line message received: LINE_CALLINFO\n",
                           "Unknown line message!\n", "LINE_CALLSTATE  Unkown\n", "received: LINE_LINEDEVSTATE\n"}) {
    EXPECT_THAT(ReadLog(), HasSubstr(line));
  }
  EXPECT_TRUE(Flag("PortOpen"));
}

// Nothing more is heard of any call, so the control dials and answers no more, and waits for nothing.
TEST_F(Calls, ControlWhoseMessagesCannotBeReadGoesOnAsASerialControl) {
  for (const bool isDialling : {true, false}) {
    SCOPED_TRACE(isDialling ? "while dialling" : "while answering");
    RenewControl();
    const int threads = CountThreads();
    DeleteLog();
    if (isDialling) {
      LetItRing();
      const auto breakDown = DuringWait([&] { telephony->BreakDown(); });
      EXPECT_EQ(Dial(), "Telephony unavailable");
    } else {
      Set("AnswerCalls", true);
      telephony->BreakDown();
    }
    ASSERT_TRUE(WaitUntil([] { return ReadLog().find("lineGetMessage returned error\n") != std::string::npos; }));
    ASSERT_TRUE(WaitUntil([&] { return CountThreads() < threads; }));
    EXPECT_TRUE(WaitUntil([&] { return telephony->CountLines() == 0; }));
    EXPECT_FALSE(Flag("AnswerCalls"));

    Set("AnswerCalls", true);
    EXPECT_FALSE(Flag("AnswerCalls"));
    EXPECT_EQ(Dial(), "Telephony unavailable");
    const Variant extension = Get("ScriptExtension");
    EXPECT_EQ(AsLong(CallMember(*extension.pdispVal, "Dial", DISPATCH_METHOD, {"555 0199"}).value), 0);
    EXPECT_EQ(Text("PortStatus"), "Telephony unavailable");
    EXPECT_EQ(telephony->CountLines(), 0);
    EXPECT_THAT(sink.Take(), IsEmpty());

    Set("CommPort", cable.PortNumber());
    Open();
    EXPECT_EQ(Text("PortStatus"), "Connected");
    ExpectDataBothWays();
    Set("PortOpen", false);
    sink.Take();
  }
}

// TAPI may give the number of a request that it has replied to, or whose line has closed, to the next request.
TEST_F(Calls, RequestNumberThatComesAgainBringsBackNoOldCall) {
  telephony->reusesRequests = true;
  for (const bool isReplied : {true, false}) {
    SCOPED_TRACE(isReplied ? "replied" : "line closed");
    if (isReplied) {
      ASSERT_EQ(Dial(), "Connected");
      Set("PortOpen", false);
    } else {
      telephony->dialReply.reset();
      const auto user = DuringWait([&] { Get("HangUp"); });
      EXPECT_EQ(Dial(), "Canceled");
      telephony->dialReply = 0;
    }
    ASSERT_TRUE(WaitForIdleLine());
    sink.Take();
    Set("AnswerCalls", true);
    TakeCall();
    EXPECT_EQ(sink.Take(), (Texts{"NewConnection", "CarrierChanged"}));
    ExpectDataBothWays();
    Set("AnswerCalls", false);
    ASSERT_TRUE(WaitForIdleLine());
    sink.Take();
  }
}

}  // namespace
