#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "measuring.h"
#include "transfer/transfer_rig.h"

namespace {

constexpr unsigned kSeeds = 8;
constexpr NoisyLine kLine{9600, 5000, 0};
constexpr Peer kZModem8KPeer{"ZModem8K", PW_PROTOCOL_ZMODEM, "sz -b --try-8k", "rz -b"};

// The seconds of the library's download from the peer's sender, or nothing when the file did not arrive intact.
std::optional<double> DownloadOnNoisyLine(const Peer& peer, const NamedFile& file, unsigned seed) {
  static std::mutex folders;  // which are numbered
  std::unique_lock lock(folders);
  TransferRig rig(kLine.baudRate);
  lock.unlock();
  SetSettings(rig.comm, Format("%d,n,8,1", kLine.baudRate).c_str());
  rig.cable.SetNoise(kLine.oneByteIn, seed);
  const Stopwatch watch;
  rig.StartDownload(peer, {file});
  // For as long as it gets on: retries on a slow line outlast the rig's patience.
  for (long done = -1; rig.AwaitEnd() > 0 && GetTransferBytesTransferred(rig.comm) > done;) {
    done = GetTransferBytesTransferred(rig.comm);
  }
  const double seconds = watch.Seconds();
  const bool isDone = GetTransferStatus(rig.comm) == PW_TRANSFER_SUCCESS && rig.cable.WaitForPeer() == 0;
  return isDone && ReadWholeFile(rig.local.Path(file.name)) == file.contents ? std::optional(seconds) : std::nullopt;
}

// Each pattern on a thread of its own: at 9,600 baud the line is the limit.
std::vector<std::optional<double>> OverThePatterns(const std::function<std::optional<double>(unsigned seed)>& run) {
  std::vector<std::optional<double>> seconds(kSeeds);
  std::vector<std::thread> threads;
  for (unsigned seed = 0; seed < kSeeds; ++seed) threads.emplace_back([&, seed] { seconds[seed] = run(seed); });
  for (std::thread& thread : threads) thread.join();
  return seconds;
}

std::string Ratios(const std::vector<std::optional<double>>& ours, const std::vector<std::optional<double>>& theirs) {
  double sum = 0, theirSum = 0, least = HUGE_VAL, most = 0;
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    EXPECT_TRUE(ours[seed] && theirs[seed]) << "seed " << seed;
    if (!ours[seed] || !theirs[seed]) continue;
    sum += *ours[seed];
    theirSum += *theirs[seed];
    least = std::min(least, *ours[seed] / *theirs[seed]);
    most = std::max(most, *ours[seed] / *theirs[seed]);
  }
  return Format("%.2f (%.2f to %.2f), %.0f s against %.0f", sum / theirSum, least, most, sum, theirSum);
}

// The library takes pieces of at most 1,024 bytes, and a sender of longer ones is asked to send them again. Its time
// against rz's, which takes them, from the same sender on the same cable and noise; and against its own from an sz that
// keeps to 1,024.
TEST(Transfer, NoisyZModemDownloadFromASenderOf8KiB) {
  const NamedFile file{"a", RandomBytes(12'000)};
  const auto rz = OverThePatterns([&](unsigned seed) {
    return NoisyUpload({kLine.baudRate, kLine.oneByteIn, seed}, {file}).BetweenPeers(kZModem8KPeer);
  });
  const auto ours = OverThePatterns([&](unsigned seed) { return DownloadOnNoisyLine(kZModem8KPeer, file, seed); });
  const auto oursFromSz = OverThePatterns([&](unsigned seed) { return DownloadOnNoisyLine(kZModemPeer, file, seed); });
  PrintRow(Format("ZModem download of %u bytes from sz --try-8k at %d baud, 1 byte in %d damaged",
                  static_cast<unsigned>(file.contents.size()), kLine.baudRate, kLine.oneByteIn),
           Format("%s of rz's time", Ratios(ours, rz).c_str()));
  PrintRow("  the same against the library's own from sz", Ratios(ours, oursFromSz));
}

}  // namespace
