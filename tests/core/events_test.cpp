/*
 * Checks which event codes a comm object raises, in which order and by which route. A test sets
 * thresholds, line states or errors on the rig's device, opens the port and then either forces a
 * single look with Tick or pumps messages until the monitor or the timer has acted. Codes that
 * reach the host window collect in host.events, and host.onEvent runs while the notification is
 * still in progress, which is how some tests close or destroy the object from inside an event.
 */
#include "core/comm_fixture.h"

namespace {

using namespace testing;

class Events : public CommTest {
 protected:
  // One look at the port, as the monitor or the timer asks for it.
  std::vector<int> Tick() {
    host.events.clear();
    SendMessageA(comm, WM_TIMER, 0, 0);
    return host.events;
  }
};

TEST_F(Events, ThresholdsAreRaisedOnEveryTickWhileTheyHold) {
  SetInterval(comm, 3'600'000);
  SetRThreshold(comm, 3);
  // The negative value is ignored and 3 stays in force: two bytes raise nothing, the third does.
  SetRThreshold(comm, -1);
  Open();
  ASSERT_TRUE(Deliver(cable, comm, "ab"));
  EXPECT_THAT(Tick(), IsEmpty());
  ASSERT_TRUE(Deliver(cable, comm, "c"));
  EXPECT_THAT(Tick(), ElementsAre(PW_EVENT_RECEIVE));
  SetSThreshold(comm, 1);
  EXPECT_THAT(Tick(), ElementsAre(PW_EVENT_RECEIVE, PW_EVENT_SEND));

  // Automatic receive empties the buffer at the next look and raises neither event, and the
  // receive threshold then reads 1 instead of 3.
  SetAutoProcess(comm, PW_AUTO_RECEIVE);
  EXPECT_THAT(Tick(), IsEmpty());
  EXPECT_EQ(GetInBufferCount(comm), 0);
  EXPECT_EQ(GetRThreshold(comm), 1);
}

TEST_F(Events, LineChangesComeInTheirOrder) {
  device.lines = MS_CTS_ON;
  Open();
  EXPECT_THAT(Tick(), IsEmpty());
  device.lines = MS_DSR_ON | MS_RING_ON | MS_RLSD_ON;
  EXPECT_THAT(Tick(), ElementsAre(PW_EVENT_CTS, PW_EVENT_DSR, PW_EVENT_RING, PW_EVENT_CARRIER));
  device.lines = MS_DSR_ON;
  // RING and RLSD both went off, yet the end of a ring raises nothing, while a lost carrier does.
  EXPECT_THAT(Tick(), ElementsAre(PW_EVENT_CARRIER));
}

TEST_F(Events, ErrorsComeInTheirOrderAndAreReadableOnlyInsideTheEvent) {
  Open();
  host.onEvent = [&](int event) {
    EXPECT_EQ(GetLastCommEvent(comm), event);
    EXPECT_EQ(GetLastCommError(comm), event);
  };
  device.errors = CE_TXFULL | CE_RXPARITY | CE_RXOVER | CE_OVERRUN | CE_FRAME | CE_BREAK;
  EXPECT_THAT(Tick(), ElementsAre(1001, 1004, 1006, 1008, 1009, 1010));
  device.errors = CE_FRAME;
  // The question itself makes the object look at the device: 1004 is raised while the call runs,
  // and outside the handler the answer is back at 0.
  EXPECT_EQ(GetLastCommError(comm), 0);
  EXPECT_EQ(host.events.back(), 1004);
}

TEST_F(Events, GoToTheHandlerOrElseTheEventWindowOrElseTheParent) {
  static std::vector<std::tuple<HWND, int, int>> handled;
  struct Host {
    static int CALLBACK OnEvent(HWND window, int id, int event) { return handled.emplace_back(window, id, event), 0; }
  };
  handled.clear();
  HostWindow eventWindow;
  SetWindowLongA(comm, GWL_ID, 77);
  SetSThreshold(comm, 1);
  Open();
  SetEventWindow(comm, eventWindow.Get());
  SetEventHandler(comm, Host::OnEvent);
  EXPECT_THAT(Tick(), IsEmpty());
  SetEventHandler(comm, nullptr);
  EXPECT_THAT(Tick(), IsEmpty());
  SetEventWindow(comm, nullptr);
  EXPECT_THAT(Tick(), ElementsAre(PW_EVENT_SEND));
  EXPECT_THAT(handled, ElementsAre(std::tuple(comm, 77, PW_EVENT_SEND)));
  EXPECT_THAT(eventWindow.events, ElementsAre(PW_EVENT_SEND));
}

TEST_F(Events, AnIdlePortIsLookedAtOnlyOnceATimerWasStarted) {
  SetSThreshold(comm, 1);
  Open();
  SetInterval(comm, 10);
  DispatchMessagesFor(300);
  EXPECT_THAT(host.events, IsEmpty());
  Close();
  Open();
  SetInterval(comm, 3'600'000);
  Close();
  Open();
  EXPECT_TRUE(WaitUntil([&] { return host.events.size() >= 3; }));
}

// The monitor is in the middle of its send. The rig fails any test in which a thread is ended by force.
TEST_F(Events, AHandlerMayCloseReopenAndDestroy) {
  SetRThreshold(comm, 1);
  Open();
  std::string received;
  host.onEvent = [&](int) {
    received += TakeInput(comm);
    Close();
    if (received == "a") Open();
    if (received == "abc") DestroyCommObject(comm);
  };
  cable.Send("a");
  ASSERT_TRUE(WaitUntil([&] { return received == "a"; }));
  // From here a send event is due as well, but the handler closes the port inside the receive
  // event, so the send event must not follow.
  SetSThreshold(comm, 1);
  cable.Send("b");
  ASSERT_TRUE(WaitUntil([&] { return received == "ab"; }));
  Open();
  cable.Send("c");
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(comm); }));
  EXPECT_THAT(host.events, Each(PW_EVENT_RECEIVE));
}

TEST_F(Events, ThePortClosesWhileTheMonitorWaitsForTheWindow) {
  const std::pair<const char*, std::function<void()>> ends[] = {{"close", [&] { Close(); }},
                                                                {"destroy", [&] { DestroyCommObject(comm); }}};
  for (const auto& [name, end] : ends) {
    Open();
    DispatchWaitingMessages();
    cable.Send("x");
    // Returns as soon as a sent message is pending, without dispatching it, so the monitor is
    // still blocked in its send when end() runs on the window's own thread.
    ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, kPatience, QS_SENDMESSAGE), WAIT_OBJECT_0) << name;
    end();
    DispatchWaitingMessages();
  }
  EXPECT_FALSE(IsWindow(comm));
}

TEST_F(Events, AHandlerThatDestroysTheObjectEndsTheErrorEvents) {
  Open();
  ASSERT_TRUE(Deliver(cable, comm, "x"));
  host.onEvent = [&](int) { DestroyCommObject(comm); };
  device.errors = CE_FRAME | CE_RXPARITY;
  EXPECT_EQ(TakeInput(comm), "");
  EXPECT_THAT(host.events, ElementsAre(PW_ERROR_FRAMING));
}

TEST_F(Events, UnreadDataDoesNotFloodTheWindow) {
  SetRThreshold(comm, 1);
  Open();
  cable.Send("x");
  ASSERT_TRUE(WaitUntil([&] { return !host.events.empty(); }));
  const DWORD start = GetTickCount();
  DispatchMessagesFor(1000);
  // One event per 15 ms plus ten to spare: 1000 ms allow fewer than 10 + 66 = 76.
  EXPECT_LT(host.events.size(), 10 + (GetTickCount() - start) / 15);
}

TEST_F(Events, AFloodOfDataDoesNotKeepTheWindowInThePump) {
  SetAutoProcess(comm, PW_AUTO_RECEIVE);
  SetInterval(comm, 3'600'000);
  Open();
  static int reads;
  reads = 0;
  const auto alwaysFull = HOOK_IMPORT(ClearCommError, [](HANDLE, DWORD*, COMSTAT* status) {
    *status = {};
    // The supply ends after 1000 reads so that a look without a limit fails the test instead of
    // hanging it.
    status->cbInQue = reads < 1000 ? 2048 : 0;
    return TRUE;
  });
  const auto endless = HOOK_IMPORT(ReadFile, [](HANDLE, void*, DWORD length, DWORD* read, OVERLAPPED*) {
    ++reads;
    *read = length;
    return TRUE;
  });
  Tick();
  EXPECT_THAT(reads, AllOf(Ge(2), Lt(1000)));
}

}  // namespace
