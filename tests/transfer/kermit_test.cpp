#include <algorithm>
#include <numeric>

#include "rig/fake_device.h"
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

TEST_F(Kermit, DeadLineFailsTheDownload) {
  FakeClock clock;
  StartDownload(kGKermitPeer, {{"cut.bin", RandomBytes(100'000)}});
  ASSERT_TRUE(WaitUntil([&] { return GetTransferBytesTransferred(comm) > 0; }));
  cable.SetDead(true);
  EXPECT_TRUE(WaitUntil([&] {
    clock.Advance(1000);
    return GetTransferStatus(comm) == PW_TRANSFER_FAILED;
  }));
  ExpectUsablePort();
}

}  // namespace
