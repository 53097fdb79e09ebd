#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <tuple>
#include <utility>

#include "rig/fake_device.h"
#include "transfer/kermit_wire.h"
#include "transfer/transfer_rig.h"

namespace {

class KermitPeer : public TransferTest, public testing::WithParamInterface<Peer> {};

// A packet holds 86 plain bytes, and the numbers wrap after 64 packets.
std::vector<NamedFile> Batch() {
  std::string everyByte(256, '\0');
  std::iota(everyByte.begin(), everyByte.end(), 0);
  std::vector<NamedFile> files{{"empty", ""}, {"every#byte.bin", everyByte}, {"Long.bin", RandomBytes(7000)}};
  for (const size_t size : {1, 85, 86, 87, 172}) files.push_back({std::to_string(size), std::string(size, 'k')});
  return files;
}

TEST_P(KermitPeer, BatchBothWays) {
  const std::vector<NamedFile> files = Batch();
  ExpectUpload(GetParam(), files);
  for (const NamedFile& file : files) DeleteFileA(local.Path(file.name).c_str());
  ExpectDownload(GetParam(), files);
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_FILE_DONE), 2 * std::ssize(files));
}

INSTANTIATE_TEST_SUITE_P(Peers, KermitPeer, testing::Values(kGKermitPeer, kCKermitPeer),
                         testing::PrintToStringParamName());

using Kermit = TransferTest;

// The check has six bits and misses one damaged packet in 64, so the damage is the same in every run.
TEST_F(Kermit, UploadSurvivesNoise) {
  cable.SetNoise(10'000, 1);
  ExpectUpload(kGKermitPeer, {{"noisy.bin", RandomBytes(60'000)}});
}

TEST_F(Kermit, DownloadSurvivesNoise) {
  cable.SetNoise(10'000, 1);
  ExpectDownload(kGKermitPeer, {{"noisy.bin", RandomBytes(60'000)}});
}

TEST_F(Kermit, PeerThatCannotStoreTheFileFailsTheUpload) {
  ASSERT_TRUE(CreateDirectoryA(remote.Path("taken").c_str(), nullptr));
  StartUpload(kGKermitPeer, {{"taken", "data"}}, "-w");
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_FAILED);
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_FILE_DONE), 0);
  ExpectUsablePort();
}

// A receiver that keeps its own copy refuses the file in the answer to its first data packet.
TEST_F(Kermit, FileThatTheReceiverRefusesIsSkipped) {
  WriteWholeFile(remote.Path("kept.bin"), "its own");
  WriteWholeFile(remote.Path("discard.ksc"), "set file collision discard\n");
  const std::vector<NamedFile> files{{"kept.bin", RandomBytes(7000)}, {"new.bin", RandomBytes(3000)}};
  StartUpload(kCKermitPeer, files, "-y discard.ksc");
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
  EXPECT_EQ(cable.WaitForPeer(), 0);
  EXPECT_TRUE(ReadWholeFile(remote.Path("kept.bin")) == "its own");
  EXPECT_TRUE(ReadWholeFile(remote.Path("new.bin")) == files[1].contents);
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_FILE_SKIPPED), 1);
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_FILE_DONE), 1);
}

// Once data packets have come, the receiver reads for a whole one while it waits for the first bytes of the next, so
// what follows the end of the batch may be in that read.
TEST_F(Kermit, WhatFollowsTheBatchIsTheHostsAfterFullDataPackets) {
  SetRThreshold(comm, 1);
  std::string received;
  host.onEvent = [&](int event) { received += event == PW_EVENT_RECEIVE ? TakeInput(comm, 100) : ""; };
  SetProtocol(comm, PW_PROTOCOL_KERMIT);
  ASSERT_TRUE(Download(comm, ""));
  const std::string full(90, 'k');
  int number = 0;
  for (const std::string& packet :
       {Packet('S', 0), Packet('F', 1, "a"), Packet('D', 2, full), Packet('D', 3, full), Packet('Z', 4)}) {
    cable.Send(packet);
    // The number and the type.
    ASSERT_EQ(cable.ReceiveThrough("\r").substr(2, 2), Packet('Y', number++).substr(2, 2));
  }
  // Paced like a line, and both come at once, as an adapter hands them on.
  cable.SetBaudRate(115'200);
  cable.Send(Packet('B', number) + "login:");
  EXPECT_TRUE(WaitUntil([&] { return received == "login:"; })) << received;
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
  EXPECT_TRUE(ReadWholeFile(local.Path("a")) == full + full);
}

// How this side ends a transfer: the host cancels once 20 KB have crossed, or the sender's name is refused.
struct Ending {
  const char* name;
  bool isUpload;
  const char* senderName;  // nothing for a cancel
};

constexpr Ending kEndings[] = {
    {"UploadCancelled", true, nullptr},
    {"DownloadCancelled", false, nullptr},
    {"NameWithDots", false, "../up.bin"},
    {"NameWithColon", false, "c:up.bin"},
};

class KermitEnding : public TransferTest, public testing::WithParamInterface<std::tuple<Peer, Ending>> {};

// Told nothing, a peer goes on for minutes, and its retries spoil the next transfer on the port.
TEST_P(KermitEnding, PeerStopsAtOnceAndTheNextDownloadSucceeds) {
  const auto [peer, ending] = GetParam();
  // A packet is on its way when the host cancels.
  cable.SetBaudRate(115'200);
  bool hasCancelled = false;
  onStatus = [&](int status) {
    if (ending.senderName || status != PW_TRANSFER_TRANSFERRING || GetTransferBytesTransferred(comm) < 20'000) return;
    if (!std::exchange(hasCancelled, true)) AbortTransfer(comm);
  };
  const std::vector<NamedFile> files{{"up.bin", RandomBytes(300'000)}};
  if (ending.isUpload) {
    StartUpload(peer, files);
  } else if (!ending.senderName) {
    StartDownload(peer, files);
  } else {
    WriteWholeFile(remote.Path("up.bin"), files[0].contents);
    RunPeer(peer, Format("%s up.bin -a %s", peer.sender, ending.senderName));
    ASSERT_TRUE(Download(comm, ""));
  }
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_FAILED);
  // It ends as soon as it has heard, and not as having received or sent the file.
  EXPECT_GT(cable.WaitForPeer(Cable::kFar, 5000), 0);
  EXPECT_EQ(hasCancelled, !ending.senderName);
  EXPECT_FALSE(FileExists(local.Path("..\\up.bin")));
  onStatus = nullptr;
  const std::vector<NamedFile> good{{"good.bin", RandomBytes(5000)}, {"next.bin", RandomBytes(300)}};
  ExpectDownload(peer, good);
}

INSTANTIATE_TEST_SUITE_P(, KermitEnding,
                         testing::Combine(testing::Values(kGKermitPeer, kCKermitPeer), testing::ValuesIn(kEndings)),
                         [](const testing::TestParamInfo<std::tuple<Peer, Ending>>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// When the host cancels: from its own thread, as a Cancel button or a host that polls the count does, or from the
// status event, while the packet that it reports is still on its way. Looks from the host's thread come at any point of
// an exchange: with the answer to a packet read whole, read in part or still to come, or a packet still going out, and
// near the end of the file with the last answers.
struct CancelMoment {
  const char* name;
  bool isUpload;
  int baudRate;
  long bytes;  // that have crossed
  bool isFromEvent;
  long fileSize = 200'000;
};

// The bytes of the last data packet.
constexpr long kLastExchanges = 90;

constexpr CancelMoment kCancelMoments[] = {
    {"UploadInTheFirstPackets", true, 115'200, 1, false},
    {"UploadAt10K", true, 115'200, 10'000, false},
    {"UploadAt20K", true, 115'200, 20'000, false},
    {"UploadAtTheEnd", true, 115'200, 19'999, false, 20'000},
    {"DownloadInTheFirstPackets", false, 115'200, 1, false},
    {"DownloadAt10K", false, 115'200, 10'000, false},
    {"DownloadAt20K", false, 115'200, 20'000, false},
    {"DownloadAtTheEnd", false, 115'200, 19'999, false, 20'000},
    {"SlowUploadInTheFirstPackets", true, 9'600, 1, false},
    {"SlowUploadFromTheEvent", true, 9'600, 1'000, true},
    {"SlowDownloadInTheFirstPackets", false, 9'600, 1, false},
    {"SlowDownloadFromTheEvent", false, 9'600, 1'000, true},
};

// The events of a host that polls go to a callback, on the transfer's thread, so that its looks come at any moment.
int CALLBACK IgnoreEvent(HWND, int, int) { return 0; }

class KermitCancel : public TransferTest, public testing::WithParamInterface<std::tuple<Peer, CancelMoment>> {};

// Told in time, a peer ends at once. Told with a number that it has done with, it goes on for minutes, and its
// retries spoil the next transfer on the port.
TEST_P(KermitCancel, PeerEndsWithinFiveSecondsAndTheNextDownloadSucceeds) {
  const auto [peer, moment] = GetParam();
  SetSettings(comm, Format("%d,n,8,1", moment.baudRate).c_str());
  cable.SetBaudRate(moment.baudRate);
  bool hasCancelled = false;
  const auto cancelOnce = [&] {
    if (hasCancelled || GetTransferBytesTransferred(comm) < moment.bytes) return;
    hasCancelled = true;
    AbortTransfer(comm);
  };
  onStatus = [&](int status) {
    if (moment.isFromEvent && status == PW_TRANSFER_TRANSFERRING) cancelOnce();
  };
  if (!moment.isFromEvent) SetEventHandler(comm, IgnoreEvent);
  const std::vector<NamedFile> files{{"cut.bin", RandomBytes(moment.fileSize)}};
  moment.isUpload ? StartUpload(peer, files) : StartDownload(peer, files);
  // Such a host is busy between its looks.
  constexpr DWORD kLookEvery = 20;
  for (const DWORD start = GetTickCount(); GetTransferStatus(comm) > PW_TRANSFER_SUCCESS;) {
    ASSERT_LT(GetTickCount() - start, 4 * kPatience) << "still transferring";
    Sleep(kLookEvery);
    DispatchWaitingMessages();
    if (!moment.isFromEvent) cancelOnce();
  }
  EXPECT_TRUE(hasCancelled);
  const int status = GetTransferStatus(comm);
  const int peerStatus = cable.WaitForPeer(Cable::kFar, 5000);
  EXPECT_NE(peerStatus, -1) << "still running";
  std::printf("cancelled at %ld bytes: status %d, the peer's %d\n", GetTransferBytesTransferred(comm), status,
              peerStatus);
  // Only a cancel that comes in the last exchanges may be too late: then both sides have finished well.
  if (moment.fileSize - moment.bytes > kLastExchanges) {
    EXPECT_EQ(status, PW_TRANSFER_FAILED);
  }
  EXPECT_EQ(peerStatus == 0, status == PW_TRANSFER_SUCCESS) << peerStatus;
  onStatus = nullptr;
  SetEventHandler(comm, nullptr);
  cable.SetBaudRate(0);
  SetSettings(comm, "115200,n,8,1");
  const std::vector<NamedFile> good{{"good.bin", RandomBytes(5000)}, {"next.bin", RandomBytes(300)}};
  ExpectDownload(peer, good);
}

INSTANTIATE_TEST_SUITE_P(, KermitCancel,
                         testing::Combine(testing::Values(kGKermitPeer, kCKermitPeer),
                                          testing::ValuesIn(kCancelMoments)),
                         [](const testing::TestParamInfo<std::tuple<Peer, CancelMoment>>& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// The test is the sender until its first data packet is answered. Then a program takes its place that sends a byte
// that makes no packet, or garbage that goes on trickling, while the library waits for the answer after the host's
// cancel. That wait lasts a second whatever comes; the cancel then drops what arrives until the line has been quiet for
// two seconds, or for ten seconds in all.
TEST_F(Kermit, CancelEndsInItsTimeWhateverComesAfterIt) {
  constexpr DWORD kAnswerWait = 1000, kQuiet = 2000, kLongestDrop = 10'000;
  // For the events, and a loaded machine.
  constexpr DWORD kSlack = 1500;
  const struct {
    const char* name;
    const char* source;
    DWORD drop;
  } cases[] = {
      {"a stray byte, then silence", "sleep 0.3; printf '\\n'; exec sleep 100", kQuiet},
      {"garbage that trickles", "sleep 0.3; while :; do printf x; sleep 0.9; done", kLongestDrop},
  };
  for (const auto& [name, source, drop] : cases) {
    SetProtocol(comm, PW_PROTOCOL_KERMIT);
    ASSERT_TRUE(Download(comm, "")) << name;
    int number = 0;
    for (const std::string& packet : {Packet('S', 0), Packet('F', 1, "a"), Packet('D', 2, "abc")}) {
      cable.Send(packet);
      ASSERT_EQ(cable.ReceiveThrough("\r").substr(2, 2), Packet('Y', number++).substr(2, 2)) << name;
    }
    FillLineWithGarbage(source);
    const DWORD cancelledAt = GetTickCount();
    AbortTransfer(comm);
    EXPECT_TRUE(WaitUntil([&] { return GetTransferStatus(comm) <= PW_TRANSFER_SUCCESS; }, kAnswerWait + drop + kSlack))
        << name << ": " << GetTickCount() - cancelledAt << " ms";
    ASSERT_EQ(AwaitEnd(), PW_TRANSFER_FAILED) << name;
    std::printf("%s: the status %lu ms after the cancel\n", name, GetTickCount() - cancelledAt);
    cable.KillPeer();
    cable.SetBaudRate(0);
    DeleteFileA(local.Path("a").c_str());
  }
}

enum Trouble { kLineDies, kPeerCancels, kHostCancels, kGarbage };

class KermitTrouble : public TransferTest, public testing::WithParamInterface<std::tuple<bool, Trouble>> {};

// The trouble comes once some data has crossed. From then on the clock races, so that a dead line costs no time.
TEST_P(KermitTrouble, FailsTheTransferAndLeavesThePortUsable) {
  const auto [isUpload, trouble] = GetParam();
  FakeClock clock;
  bool hasActed = false;
  onStatus = [&](int status) {
    if (status != PW_TRANSFER_TRANSFERRING || GetTransferBytesTransferred(comm) < 2048) return;
    if (std::exchange(hasActed, true)) return;
    if (trouble == kLineDies) cable.SetDead(true);
    if (trouble == kHostCancels) AbortTransfer(comm);
    if (trouble == kGarbage) FillLineWithGarbage();
    if (trouble != kPeerCancels) return;
    cable.KillPeer();
    cable.Send(Packet('E', 0, "Interrupted"));
  };
  const std::vector<NamedFile> files{{"cut.bin", RandomBytes(100'000)}};
  isUpload ? StartUpload(kGKermitPeer, files) : StartDownload(kGKermitPeer, files);
  EXPECT_TRUE(WaitUntil([&] {
    if (hasActed && (trouble == kLineDies || trouble == kGarbage)) clock.Advance(1000);
    return GetTransferStatus(comm) <= PW_TRANSFER_SUCCESS;
  }));
  EXPECT_TRUE(hasActed);
  EXPECT_EQ(GetTransferStatus(comm), PW_TRANSFER_FAILED);
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_FILE_DONE), 0);
  onStatus = nullptr;
  ExpectUsablePort();
}

std::string NameOf(const testing::TestParamInfo<std::tuple<bool, Trouble>>& info) {
  constexpr std::array<const char*, 4> kTroubles = {"LineDies", "PeerCancels", "HostCancels", "Garbage"};
  return std::string(std::get<0>(info.param) ? "Upload" : "Download") + kTroubles[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(, KermitTrouble,
                         testing::Combine(testing::Bool(),
                                          testing::Values(kLineDies, kPeerCancels, kHostCancels, kGarbage)),
                         NameOf);

}  // namespace
