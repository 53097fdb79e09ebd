// Uploads over a line that stops taking bytes in the middle of the file, and on which nothing answers any more.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "rig/fake_device.h"
#include "transfer/transfer_rig.h"

namespace {

enum class Stop {
  kReading,     // a program that reads nothing takes the receiver's place
  kHoldingCts,  // the receiver goes, and the port takes nothing, as behind a device that holds CTS off
};

// Slow enough that a wait on the real clock still passes for a short one on the library's.
constexpr DWORD kClockStep = 100;
constexpr DWORD kCancelAfter = 20'000;

// Seconds on the library's clock from the moment that the line stopped to the end of the upload, which has to fail.
// The device is there before the port opens, and until it has closed.
std::optional<DWORD> SecondsToEnd(const Peer& peer, Stop stop, bool isCancelled, FakeDevice& device) {
  TransferRig rig;
  FakeClock clock;
  std::optional<DWORD> stoppedAt;
  rig.onStatus = [&](int status) {
    if (status != PW_TRANSFER_TRANSFERRING || GetTransferBytesTransferred(rig.comm) < 2048 || stoppedAt) return;
    rig.cable.KillPeer();
    if (stop == Stop::kHoldingCts) device.holdsOutput = true;
    if (stop == Stop::kReading) rig.cable.RunPeer("exec sleep 3600");
    stoppedAt = clock.Now();
  };
  rig.StartUpload(peer, {{"a", RandomBytes(1'000'000)}});
  std::optional<DWORD> cancelledAt;
  EXPECT_TRUE(WaitUntil([&] {
    if (!stoppedAt) return false;
    clock.Advance(kClockStep);
    if (isCancelled && !cancelledAt && clock.Now() - *stoppedAt >= kCancelAfter) {
      AbortTransfer(rig.comm);
      cancelledAt = clock.Now();
    }
    return GetTransferStatus(rig.comm) <= PW_TRANSFER_SUCCESS;
  }));
  const DWORD end = clock.Now();
  rig.onStatus = nullptr;
  device.holdsOutput = false;
  if (!stoppedAt) return std::nullopt;
  EXPECT_EQ(GetTransferStatus(rig.comm), PW_TRANSFER_FAILED);
  EXPECT_EQ(std::ranges::count(rig.statuses, PW_TRANSFER_FILE_DONE), 0);
  rig.ExpectUsablePort();
  return (end - cancelledAt.value_or(*stoppedAt)) / 1000;
}

struct Stall {
  const char* name;
  Peer peer;
  Stop stop;
  bool isCancelled;  // by the host, once the line has stopped
  DWORD seconds;     // to the end: what the documents give for a dead line, or what a cancel takes
};

void PrintTo(const Stall& stall, std::ostream* out) { *out << stall.name; }

class StalledLine : public testing::TestWithParam<Stall> {};

TEST_P(StalledLine, EndsTheUpload) {
  const Stall& stall = GetParam();
  FakeDevice device;
  const std::optional<DWORD> seconds = SecondsToEnd(stall.peer, stall.stop, stall.isCancelled, device);
  ASSERT_TRUE(seconds);
  EXPECT_LE(*seconds, stall.seconds);
}

const Stall kStalls[] = {
    {"YModemGToAReceiverThatStopsReading", kYModemGPeer, Stop::kReading, false, 301},
    // The wait for an answer, the line's ten seconds to take the cancel, the silence after it, and the clock's steps.
    {"YModemGCancelledByTheHost", kYModemGPeer, Stop::kReading, true, 20},
    {"XModem1KBehindCtsHeldOff", kXModem1KPeer, Stop::kHoldingCts, false, 360},
};

INSTANTIATE_TEST_SUITE_P(, StalledLine, testing::ValuesIn(kStalls), testing::PrintToStringParamName());

// ZModem gives up on a dead line in the time of the last answer, and so it does on a line that takes nothing. A
// program that reads nothing is a dead line to it: what it sends before it waits fits the buffers between. (Kermit's
// flush behind CTS once cost a tenth of its time on a dead line, less than the fast clock varies from run to run on a
// loaded machine: its engine test shows it on an exact clock.)
class StalledLineAgainstDeadLine : public testing::TestWithParam<Peer> {};

TEST_P(StalledLineAgainstDeadLine, EndsTheUploadNoLaterThanADeadLine) {
  FakeDevice device;
  const std::optional<DWORD> dead = SecondsToEnd(GetParam(), Stop::kReading, false, device);
  const std::optional<DWORD> held = SecondsToEnd(GetParam(), Stop::kHoldingCts, false, device);
  ASSERT_TRUE(dead && held);
  // Waits on the real clock, which make the library's run fast, come out differently from one run to the next.
  EXPECT_LE(*held, *dead + *dead / 10);
}

INSTANTIATE_TEST_SUITE_P(, StalledLineAgainstDeadLine, testing::Values(kZModemPeer), testing::PrintToStringParamName());

}  // namespace
