#pragma once

#include "control/fixture/control_fixture.h"
#include "rig/fake_telephony.h"

using Texts = std::vector<std::string>;

// A base of its own, so that it is there before the control and after it.
struct WithTelephony {
  FakeTelephony telephony;
};

// A control whose port is a modem, with a number to dial. A connected call is on the cable.
class TelephonyTest : public WithTelephony, public ControlTest {
 protected:
  TelephonyTest() {
    device.lines = 0;  // or the first look at a call's port would find changes to report
    telephony->portName = cable.PortName();
    Prepare();
  }

  // For a test that has changed what a control learns only as it is made, or has released its control.
  void RenewControl() {
    control.Reset();
    control = CreateControl();
    sink.Connect(control.Get());
    Prepare();
  }

  // PortStatus afterwards.
  std::string Dial() {
    Set("PortOpen", true);
    return Text("PortStatus");
  }

  // Until the control has handled all that the exchange has said so far.
  void Settle() {
    const int rings = sink.Count("Ring");
    telephony->Post({0, LINE_LINEDEVSTATE, 0, LINEDEVSTATE_RINGING, 0, 0});
    ASSERT_TRUE(WaitUntil([&] { return sink.Count("Ring") > rings; }));
    std::erase(sink.events, "Ring");
  }

  [[nodiscard]] bool WaitForIdleLine() {
    return WaitUntil([&] { return telephony->CountLines() == 0; });
  }

 private:
  void Prepare() {
    Set("IgnoreOnComm", true);
    Set("AutoReceive", false);
    Set("CommPort", kDeskModem);
    Set("PhoneNumber", "555 0100");
    Set("DialStatusDialog", StatusDialog_Hidden);
  }
};
