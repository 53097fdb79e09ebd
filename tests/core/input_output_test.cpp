/*
 * Sends bytes through an open port in both directions and checks what the buffered calls, the
 * direct writes and the blocking waits make of them. Hooks on WriteFile, ReadFile and PurgeComm
 * cut transfers short or hold them up to bring about the partial cases; the write hooks keep their
 * records in static variables under a lock, because the library's writer runs beside the test's
 * thread. The wait tests block the test's thread inside the library and use DuringWait to act from
 * within that wait.
 */
#include "core/comm_fixture.h"
#include "rig/test_files.h"

namespace {

using namespace testing;
using InputOutput = OpenCommTest;
using Waits = OpenCommTest;

std::string ReadLine(HWND comm, int most = 80) {
  // Room for the text, its terminator and one guard: with most = 4 the terminator may reach index
  // 4, and index 5 must still hold '#'.
  std::string line(most + 2, '#');
  const int length = GetLineInput(comm, line.data(), most);
  EXPECT_EQ(line[length], '\0');
  EXPECT_EQ(line.back(), '#');
  return line.substr(0, length);
}

TEST_F(InputOutput, RandomBytesComeBackIntactFromAnEcho) {
  const std::string data = RandomBytes(64 * 1024);
  std::string received;
  host.onEvent = [&](int) { received += TakeInput(comm); };
  SetRThreshold(comm, 1);
  cable.RunPeer("cat");
  for (size_t sent = 0; sent < data.size(); sent += 3000) {
    // A piece is refused whole while the output queue is short of room, so it is offered again;
    // the pumping in between lets the handler take the echo. The last piece is 65536 - 21 * 3000 =
    // 2536 bytes.
    ASSERT_TRUE(WaitUntil([&] { return OutputText(comm, data.substr(sent, 3000)); }));
  }
  ASSERT_TRUE(WaitUntil([&] { return received.size() >= data.size(); }));
  EXPECT_TRUE(received == data);
}

TEST_F(InputOutput, OutputTakesAllOrNothing) {
  EXPECT_FALSE(OutputText(comm, std::string(16385, 'a')));
  EXPECT_TRUE(OutputText(comm, std::string(16384, 'b')));
  EXPECT_EQ(FlushOutputBuffer(comm, kPatience), 1);
  EXPECT_EQ(cable.Receive(16384), std::string(16384, 'b'));
  Close();
  EXPECT_FALSE(OutputText(comm, "c"));
}

TEST_F(InputOutput, AWriteThatTheDeviceTakesInPartIsCompleted) {
  static CriticalSection lock;
  static std::vector<DWORD> asked;
  asked.clear();
  const auto stingy = HOOK_IMPORT(WriteFile, [](HANDLE file, const void* data, DWORD length, auto... rest) {
    const ScopedLock held(lock);
    asked.push_back(length);
    return WriteFile(file, data, std::min(length, 600UL), rest...);
  });
  const std::string data = RandomBytes(3000);
  OutputText(comm, data);
  EXPECT_TRUE(cable.Receive(data.size()) == data);
  const ScopedLock held(lock);
  // 3000 bytes go out in chunks of 1024, 1024 and 952. The device takes 600 of each, and the
  // writer asks again for the rest, 424, 424 and 352, before it starts the next chunk.
  EXPECT_THAT(asked, ElementsAre(1024, 424, 1024, 424, 952, 352));
}

// The close purges the output as it cuts off a transfer, while the writer still runs.
TEST_F(InputOutput, APurgeDropsTheRestOfTheChunkThatTheDeviceHasTakenInPart) {
  static CriticalSection lock;
  static std::vector<DWORD> asked;
  static KernelEvent purged{KernelEvent::Kind::kManualReset};
  static KernelEvent wroteAgain{KernelEvent::Kind::kManualReset};
  asked.clear();
  purged.Reset();
  wroteAgain.Reset();
  const auto stingy = HOOK_IMPORT(WriteFile, [](HANDLE file, const void* data, DWORD length, auto... rest) {
    bool isFirst = false;
    {
      const ScopedLock held(lock);
      asked.push_back(length);
      isFirst = asked.size() == 1;
    }
    if (!isFirst) wroteAgain.Set();
    const BOOL result = WriteFile(file, data, std::min(length, 600UL), rest...);
    // Holds back the result of the first write, 600 of 1024 bytes, until the purge is done, so
    // that the purge falls between the partial write and a request for the other 424.
    if (isFirst) purged.Wait(kPatience);
    return result;
  });
  const auto purging = HOOK_IMPORT(PurgeComm, [](HANDLE file, DWORD flags) {
    const BOOL result = PurgeComm(file, flags);
    if (flags & PURGE_TXABORT) {
      purged.Set();
      // Only to show what does not happen: the close stops the writer next.
      wroteAgain.Wait(1000);
    }
    return result;
  });
  const TempFolder folder;
  WriteWholeFile(folder.Path("a"), RandomBytes(2000));
  SetXferPath(comm, folder.Path().c_str());
  SetProtocol(comm, PW_PROTOCOL_XMODEM_1K);
  ASSERT_TRUE(Upload(comm, "a"));
  cable.Send("C");
  ASSERT_TRUE(WaitUntil([] {
    const ScopedLock held(lock);
    return !asked.empty();
  }));
  Close();
  // One byte more than expected is asked for, so that a stray one would show; the call then gives
  // up after its 1000 ms.
  EXPECT_EQ(cable.Receive(601, 1000).size(), 600U);
  const ScopedLock held(lock);
  EXPECT_THAT(asked, ElementsAre(1024));
}

TEST_F(InputOutput, AReadThatTheDeviceAnswersInPartLeavesZerosForTheRest) {
  ASSERT_TRUE(Deliver(cable, comm, "abcdef"));
  const auto stingy = HOOK_IMPORT(ReadFile, [](HANDLE file, void* data, DWORD length, auto... rest) {
    return ReadFile(file, data, std::min(length, 2UL), rest...);
  });
  std::string buffer(8, '#');
  EXPECT_EQ(GetInput(comm, buffer.data(), 4), 2);
  // Four bytes were asked for and two came: the other two are set to zero, and the four beyond the
  // request keep their '#'.
  EXPECT_EQ(buffer, std::string("ab\0\0####", 8));
}

TEST_F(InputOutput, ReadsTakeOnlyWhatTheyWereAskedFor) {
  ASSERT_TRUE(Deliver(cable, comm, "0123AB\nC\rlonger line\rrest"));
  EXPECT_EQ(TakeInput(comm, 4), "0123");
  // The line feed is dropped, and the return ends the line without being handed out. What does not
  // fit stays in the buffer for the next read: "long", "er l", "ine", and then an empty line at
  // the return.
  EXPECT_EQ(ReadLine(comm), "ABC");
  EXPECT_EQ(ReadLine(comm, 4), "long");
  char text[5];
  qorvLineInput(comm, text);
  EXPECT_STREQ(text, "er l");
  qorvInput(comm, text, 3);
  EXPECT_STREQ(text, "ine");
  EXPECT_EQ(ReadLine(comm), "");
  EXPECT_EQ(GetInBufferCount(comm), 4);
  ClearInputBuffer(comm);
  EXPECT_EQ(TakeInput(comm), "");
}

TEST_F(InputOutput, CommEchoSendsBackWhatEachKindOfReadTakes) {
  SetCommEcho(comm, 1);
  ASSERT_TRUE(Deliver(cable, comm, "ab\r\ncOKd"));
  ReadLine(comm);
  DiscardUntilLookUp(comm, "OK\0");
  TakeInput(comm);
  // The line read took "ab" and the return, the look-up skipped the line feed and "cOK", and the
  // last read took "d"; skipped bytes are echoed like the ones handed out.
  EXPECT_EQ(cable.Receive(8), "ab\r\ncOKd");
}

TEST_F(InputOutput, DirectWritesArriveInOrderAndReportFailure) {
  const std::string data = RandomBytes(60'000);
  cable.SetBaudRate(921'600);
  for (size_t sent = 0; sent < data.size(); sent += 20'000) EXPECT_GE(ComOutput(comm, &data[sent], 20'000), 0);
  EXPECT_TRUE(cable.Receive(data.size()) == data);

  device.isUnplugged = true;
  EXPECT_EQ(ComOutput(comm, "x", 1), -1);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_DEVICE_NOT_CONNECTED});
  Close();
  EXPECT_EQ(ComOutput(comm, "x", 1), 0);
}

// Neither may pass for a write that was queued or that goes on in the background.
TEST_F(InputOutput, ANullBufferWithALengthIsRefused) {
  SetLastError(0);
  EXPECT_EQ(Output(comm, nullptr, 10), 0);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  SetLastError(0);
  EXPECT_EQ(ComOutput(comm, nullptr, 10), -1);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  SetLastError(0);
  EXPECT_EQ(ComOutput(comm, "x", -1), -1);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  EXPECT_EQ(GetOutBufferCount(comm), 0);
  // Nothing to send is no fault.
  EXPECT_EQ(Output(comm, nullptr, 0), 1);
  EXPECT_EQ(ComOutput(comm, nullptr, 0), 0);
  EXPECT_EQ(ComOutput(comm, "sent", 4), 4);
  EXPECT_EQ(cable.Receive(4), "sent");
}

TEST_F(Waits, EndWhenTheirConditionComesTrue) {
  EXPECT_EQ(WaitForInput(comm, 0), 0);
  const auto sending = DuringWait([&] { cable.Send("li"); });
  EXPECT_EQ(WaitForInput(comm, kPatience), 1);
  EXPECT_EQ(FlushInputBuffer(comm, 0), 0);

  SetInputTimeOut(comm, kPatience);
  const auto finishing = DuringWait([&] { cable.Send("ne\r"); });
  EXPECT_EQ(ReadLine(comm), "line");
  const auto closing = DuringWait([&] { Close(); });
  EXPECT_EQ(WaitForInput(comm, INT_MAX), 0);
}

// Each of the blocking functions, with no end in sight, and whether it gave its result for failure.
class EveryWait : public OpenCommTest, public WithParamInterface<int> {
 protected:
  static constexpr int kHour = 3'600'000;

  bool WaitInVain() {
    SetInputTimeOut(comm, kHour);
    SetLookUpTimeOut(comm, kHour);
    SetDialTimeOut(comm, kHour);
    // Each entry is true when its function reported failure, and the test parameter picks the
    // entry by index. A new entry needs a higher end for the Range below, which leaves out its
    // upper bound.
    const std::function<bool()> waits[] = {
        [&] { return WaitForInput(comm, kHour) == 0; },
        [&] { return ReadLine(comm).empty(); },
        [&] { return DiscardUntilLookUp(comm, "OK\0") == -1; },
        [&] { return Deliver(cable, comm, "x") && FlushInputBuffer(comm, kHour) == 0; },
    };
    return waits[GetParam()]();
  }
};
INSTANTIATE_TEST_SUITE_P(, EveryWait, Range(0, 4));

TEST_P(EveryWait, LastsItsTimeAcrossTheWrapOfTheTickCount) {
  FakeClock clock;
  // Half an hour before the tick count wraps to zero. The first step of 45 minutes crosses the
  // wrap, and the second of 15 minutes completes the hour.
  clock.SetTo(0U - kHour / 2);
  std::optional<WhenReady> second;
  const auto first = DuringWait([&] {
    clock.Advance(kHour * 3 / 4);
    // From a later step of the wait, which therefore has to survive the wrap.
    second.emplace([resume = GetTickCount() + 150] { return GetTickCount() > resume; },
                   [&] { clock.Advance(kHour / 4); });
  });
  EXPECT_TRUE(WaitInVain());
  EXPECT_TRUE(second && second->HasRun());
}

TEST_P(EveryWait, EndsOnShutDownAndOnDestruction) {
  const auto shutDown = DuringWait([&] { SetShutDown(comm, 1); });
  EXPECT_TRUE(WaitInVain());
  SetShutDown(comm, 0);
  // DestroyCommObject is refused during a wait, so the window is destroyed directly.
  const auto destroy = DuringWait([&] { DestroyWindow(comm); });
  EXPECT_TRUE(WaitInVain());
  EXPECT_TRUE(shutDown.HasRun() && destroy.HasRun());
}

TEST_F(Waits, WithANegativeTimeAreOverAtOnce) {
  const auto rescue = DuringWait([&] { SetShutDown(comm, 1); });
  // A pause that runs out returns nonzero; one cut short by a shut-down returns 0.
  EXPECT_NE(ComPause(comm, -1), 0);
  EXPECT_EQ(WaitForInput(comm, -1), 0);
  ASSERT_TRUE(Deliver(cable, comm, "x"));
  EXPECT_EQ(FlushInputBuffer(comm, -1), 0);
  EXPECT_FALSE(rescue.HasRun());
}

TEST_F(Waits, KeepHandlersFromTakingTheDataOrTheObject) {
  ASSERT_TRUE(Deliver(cable, comm, "OK"));
  const auto intruder = DuringWait([&] {
    EXPECT_EQ(TakeInput(comm), "");
    EXPECT_EQ(DiscardUntilLookUp(comm, "OK\0"), -1);
    EXPECT_EQ(DestroyCommObject(comm), 0);
    SetShutDown(comm, 1);
  });
  EXPECT_EQ(ComPause(comm, INT_MAX), 0);
  EXPECT_EQ(TakeInput(comm), "OK");
}

TEST_F(Waits, LeaveAQuitMessageToTheHost) {
  PostQuitMessage(42);
  EXPECT_NE(ComPause(comm, 100), 0);
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT) DispatchMessageA(&message);
  EXPECT_EQ(message.message, UINT{WM_QUIT});
  EXPECT_EQ(message.wParam, 42U);
}

TEST_F(Waits, CallTheIdleLoopInPlaceOfThePump) {
  static HWND waiting;
  waiting = comm;
  struct Host {
    static void CALLBACK Idle() { SetShutDown(waiting, 1); }
  };
  SetIdleLoop(comm, Host::Idle);
  // A pump would dispatch this message; with an idle loop set the wait leaves it in the queue, so
  // the host sees no event.
  PostMessageA(host.Get(), WM_COMMAND, 0, 0);
  EXPECT_EQ(ComPause(comm, INT_MAX), 0);
  EXPECT_THAT(host.events, IsEmpty());
}

}  // namespace
