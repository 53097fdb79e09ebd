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

struct Stall {
  const char* name;
  Peer peer;
  Stop stop;
  bool isCancelled;  // by the host, once the line has stopped
  DWORD seconds;     // to the end: what the documents give for a dead line, or what a cancel takes
};

void PrintTo(const Stall& stall, std::ostream* out) { *out << stall.name; }

// Slow enough that a wait on the real clock still passes for a short one on the library's.
constexpr DWORD kClockStep = 100;
constexpr DWORD kCancelAfter = 20'000;

class StalledLine : public testing::TestWithParam<Stall> {
 protected:
  const Stall& stall = GetParam();
  // Before the port opens, and until it has closed.
  const std::unique_ptr<FakeDevice> device = stall.stop == Stop::kHoldingCts ? std::make_unique<FakeDevice>() : nullptr;
  TransferRig rig;
};

TEST_P(StalledLine, EndsTheUpload) {
  FakeClock clock;
  std::optional<DWORD> stoppedAt;
  rig.onStatus = [&](int status) {
    if (status != PW_TRANSFER_TRANSFERRING || GetTransferBytesTransferred(rig.comm) < 2048 || stoppedAt) return;
    rig.cable.KillPeer();
    if (device) device->holdsOutput = true;
    if (!device) rig.cable.RunPeer("exec sleep 3600");
    stoppedAt = clock.Now();
  };
  rig.StartUpload(stall.peer, {{"a", RandomBytes(1'000'000)}});
  std::optional<DWORD> cancelledAt;
  EXPECT_TRUE(WaitUntil([&] {
    if (!stoppedAt) return false;
    clock.Advance(kClockStep);
    if (stall.isCancelled && !cancelledAt && clock.Now() - *stoppedAt >= kCancelAfter) {
      AbortTransfer(rig.comm);
      cancelledAt = clock.Now();
    }
    return GetTransferStatus(rig.comm) <= PW_TRANSFER_SUCCESS;
  }));
  ASSERT_TRUE(stoppedAt);
  EXPECT_EQ(GetTransferStatus(rig.comm), PW_TRANSFER_FAILED);
  EXPECT_EQ(std::ranges::count(rig.statuses, PW_TRANSFER_FILE_DONE), 0);
  EXPECT_LE((clock.Now() - cancelledAt.value_or(*stoppedAt)) / 1000, stall.seconds);
  rig.onStatus = nullptr;
  if (device) device->holdsOutput = false;
  rig.ExpectUsablePort();
}

const Stall kStalls[] = {
    {"YModemGToAReceiverThatStopsReading", kYModemGPeer, Stop::kReading, false, 301},
    // The wait for an answer, the line's ten seconds to take the cancel, the silence after it, and the clock's steps.
    {"YModemGCancelledByTheHost", kYModemGPeer, Stop::kReading, true, 20},
    {"XModem1KBehindCtsHeldOff", kXModem1KPeer, Stop::kHoldingCts, false, 360},
};

INSTANTIATE_TEST_SUITE_P(, StalledLine, testing::ValuesIn(kStalls), testing::PrintToStringParamName());

}  // namespace
