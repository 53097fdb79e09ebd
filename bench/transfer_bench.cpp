#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "measuring.h"
#include "rig/fake_device.h"
#include "rig/process_usage.h"
#include "transfer/transfer_rig.h"

namespace {

constexpr int kSeconds = 4;
// rz writes 32 KiB at a time, and the meter has to see the file grow twice.
constexpr int kSmallestFile = 80 * 1024;
constexpr size_t kMebibyte = 1024 * 1024;

size_t SizeOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA file{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &file);
  return file.nFileSizeLow;
}

// The rate between two marks well inside a file. The pauses with which every implementation starts and ends are left
// out, for they would weigh by the length of the file.
class RateMeter {
 public:
  explicit RateMeter(size_t fileSize) : m_fileSize(fileSize) {}

  void Note(size_t done) {
    if (done == m_last.done || done < m_fileSize / 10 || done > m_fileSize * 9 / 10) return;
    m_last = {done, m_watch.Seconds()};
    if (m_first.done == 0) m_first = m_last;
  }

  // A peer's file grows in steps of its buffer, and the meter takes the moments at which it does.
  void Watch(const std::string& path) {
    EXPECT_TRUE(WaitUntil([&] { return HasSeenMiddle(path); }));
  }

  // Until the transfer ends, however long it takes. On a thread of its own.
  void Watch(const std::string& path, const std::atomic<bool>& hasEnded) {
    while (!HasSeenMiddle(path) && !hasEnded) Sleep(kPollMilliseconds);
  }

  double ShareOfLine(int baudRate) const {
    return ::ShareOfLine(m_last.done - m_first.done, m_last.seconds - m_first.seconds, baudRate);
  }

 private:
  struct Mark {
    size_t done = 0;
    double seconds = 0;
  };

  static constexpr DWORD kPollMilliseconds = 2;

  bool HasSeenMiddle(const std::string& path) {
    const size_t size = SizeOf(path);
    Note(size);
    return size > m_fileSize * 9 / 10;
  }

  size_t m_fileSize;
  Stopwatch m_watch;
  Mark m_first;
  Mark m_last;
};

// What a transfer gave, and how long each end took to answer the other, in microseconds.
struct Outcome {
  double share = 0;
  int senderTurnaround = 0;
  int receiverTurnaround = 0;
};

Outcome Measure(const RateMeter& meter, Cable& cable, int baudRate, Cable::End sender) {
  const Cable::End receiver = sender == Cable::kNear ? Cable::kFar : Cable::kNear;
  return {meter.ShareOfLine(baudRate), cable.GetTurnaround(sender).medianMicroseconds,
          cable.GetTurnaround(receiver).medianMicroseconds};
}

Outcome PeerAgainstItself(const Peer& peer, const NamedFile& file, int baudRate) {
  const TempFolder from;
  const TempFolder to;
  WriteWholeFile(from.Path(file.name), file.contents);
  Cable cable(baudRate);
  RateMeter meter(file.contents.size());
  peer.Run(cable, Cable::kFar, to, peer.ReceiveCommand(file.name));
  peer.Run(cable, Cable::kNear, from, peer.sender + (" " + file.name));
  const std::string path = to.Path(file.name);
  meter.Watch(path);
  EXPECT_EQ(cable.WaitForPeer(Cable::kFar), 0);
  EXPECT_TRUE(ReadWholeFile(path) == file.contents);
  return Measure(meter, cable, baudRate, Cable::kNear);
}

Outcome AgainstPeer(const Peer& peer, const NamedFile& file, int baudRate, bool isUpload) {
  TransferRig rig(baudRate);
  RateMeter meter(file.contents.size());
  if (isUpload && (peer.protocol == PW_PROTOCOL_YMODEM_G || peer.protocol == PW_PROTOCOL_ZMODEM)) {
    // A streaming sender's own count runs ahead of the line by whatever the buffers hold.
    rig.StartUpload(peer, {file});
    meter.Watch(rig.remote.Path(file.name));
    rig.ExpectArrival(peer, {file}, rig.remote);
  } else {
    rig.onStatus = [&](int) { meter.Note(GetTransferBytesTransferred(rig.comm)); };
    isUpload ? rig.ExpectUpload(peer, {file}) : rig.ExpectDownload(peer, {file});
  }
  return Measure(meter, rig.cable, baudRate, isUpload ? Cable::kNear : Cable::kFar);
}

const char* AimFor(const Peer& peer, int baudRate) {
  if (baudRate == 115'200) return "0.9 of the peer";
  const int protocol = peer.protocol;
  const bool hasAim =
      protocol == PW_PROTOCOL_XMODEM_1K || protocol == PW_PROTOCOL_YMODEM || protocol == PW_PROTOCOL_ZMODEM;
  return hasAim ? "0.85 of the peer" : "";
}

// Elsewhere the median turnaround says nothing of the speed.
bool WaitsForEachAnswer(const Peer& peer) {
  return peer.protocol != PW_PROTOCOL_YMODEM_G && peer.protocol != PW_PROTOCOL_ZMODEM;
}

// A sender that may send pieces of 8 KiB, which the receiver asks to have again in pieces that it takes.
constexpr Peer kZModem8KPeer{"ZModem8K", PW_PROTOCOL_ZMODEM, "sz -b --try-8k", "rz -b"};

class Transfer : public testing::TestWithParam<Peer> {};

TEST_P(Transfer, ShareOfTheLine) {
  const Peer& peer = GetParam();
  for (const int baudRate : {115'200, 921'600}) {
    const NamedFile file{"bench.bin", RandomBytes(std::max(kSeconds * baudRate / 10 / 1024 * 1024, kSmallestFile))};
    const Outcome reference = PeerAgainstItself(peer, file, baudRate);
    for (const bool isUpload : {true, false}) {
      const Outcome ours = AgainstPeer(peer, file, baudRate, isUpload);
      PrintRow(
          Format("%s %s at %d baud", peer.name, isUpload ? "upload" : "download", baudRate),
          Format("%.0f %%, peer %.0f %%: %.2f", 100 * ours.share, 100 * reference.share, ours.share / reference.share),
          AimFor(peer, baudRate));
      if (!WaitsForEachAnswer(peer)) continue;
      PrintRow(Format("  the answer's turnaround, the %s's", isUpload ? "sender" : "receiver"),
               Format("%d us, peer %d us", isUpload ? ours.senderTurnaround : ours.receiverTurnaround,
                      isUpload ? reference.senderTurnaround : reference.receiverTurnaround));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Protocols, Transfer,
                         testing::Values(kXModemPeer, kXModemCrcPeer, kXModem1KPeer, kYModemPeer, kYModemGPeer,
                                         kZModemPeer, kZModem8KPeer, kGKermitPeer),
                         testing::PrintToStringParamName());

// ---- A noisy line ----

// The time that the middle of the file took against the line's for it, or nothing when the file did not arrive intact.
// NaN when the receiver wrote the middle at once.
struct NoisyRun {
  std::optional<double> ours;
  std::optional<double> peers;
};

NoisyRun UploadOnNoisyLine(const Peer& peer, const NoisyLine& line, size_t fileSize) {
  const std::vector<NamedFile> files = {{"a", RandomBytes(fileSize, line.seed)}};
  const auto middle = [&](std::optional<double> (NoisyUpload::*upload)(const Peer&) const) -> std::optional<double> {
    RateMeter meter(fileSize);
    const NoisyUpload noisy(
        line, files, [&](const std::string& path, const std::atomic<bool>& hasEnded) { meter.Watch(path, hasEnded); });
    if (!(noisy.*upload)(peer)) return std::nullopt;
    return 1 / meter.ShareOfLine(line.baudRate);
  };
  return {middle(&NoisyUpload::ToPeer), middle(&NoisyUpload::BetweenPeers)};
}

// The library's ZModem upload to rz against sz's, on the same cable and noise, over several patterns: the time that
// the middle of the file takes, so that the start of either program does not count. At 9,600 baud the line is the
// limit, so the patterns run at once; at full speed one after another. The file is long enough for rz to write it in
// several pieces.
TEST(Transfer, NoisyZModemUpload) {
  constexpr unsigned kSeeds = 8;
  const struct {
    int baudRate;
    int oneByteIn;
    size_t fileSize;
    bool isConcurrent;
  } lines[] = {{9600, 5000, 96 * 1024, true}, {921'600, 50'000, 300'000, false}};
  for (const auto& line : lines) {
    for (const Peer& peer : {kZModemPeer, kZModemEscapingPeer}) {
      std::vector<NoisyRun> runs(kSeeds);
      const auto run = [&](unsigned seed) {
        runs[seed] = UploadOnNoisyLine(peer, {line.baudRate, line.oneByteIn, seed}, line.fileSize);
      };
      if (line.isConcurrent) {
        std::vector<std::thread> threads;
        for (unsigned seed = 0; seed < kSeeds; ++seed) threads.emplace_back(run, seed);
        for (std::thread& thread : threads) thread.join();
      } else {
        for (unsigned seed = 0; seed < kSeeds; ++seed) run(seed);
      }
      double ours = 0, peers = 0, least = HUGE_VAL, most = 0;
      int compared = 0;
      std::string each;
      for (unsigned seed = 0; seed < kSeeds; ++seed) {
        const NoisyRun& result = runs[seed];
        EXPECT_TRUE(result.ours || !result.peers) << "sz delivered on seed " << seed << ", the library did not";
        const double ratio = result.ours && result.peers ? *result.ours / *result.peers : NAN;
        each += std::isfinite(ratio) ? Format(" %.2f", ratio)
                                     : Format(" %s/%s", result.ours ? "ok" : "lost", result.peers ? "ok" : "lost");
        if (!std::isfinite(ratio)) continue;
        ++compared;
        ours += *result.ours;
        peers += *result.peers;
        least = std::min(least, ratio);
        most = std::max(most, ratio);
      }
      PrintRow(Format("ZModem upload to %s at %d baud, 1 byte in %d damaged, against sz", peer.receiver, line.baudRate,
                      line.oneByteIn),
               Format("%.2f of sz's time (%.2f to %.2f)", ours / peers, least, most), "within 1.1 times");
      PrintRow(Format("  each of %u patterns", kSeeds), each.substr(1));
      PrintRow("  the share of the line", Format("%.2f, sz %.2f", compared / ours, compared / peers));
    }
  }
}

// The most that the heaps hold during a ZModem transfer. The file is never in this process.
size_t PeakMemory(size_t fileSize, bool isUpload) {
  TransferRig rig;
  const std::string from = (isUpload ? rig.local : rig.remote).LinuxPath("big.bin");
  RunShell(Format("head -c %u /dev/urandom >%s", fileSize, from.c_str()));
  size_t peak = 0;
  rig.onStatus = [&](int) {
    if (rig.statuses.size() < 256) return;
    rig.statuses.clear();
    rig.host.events.clear();
    peak = std::max(peak, HeapBytesInUse());
  };
  rig.RunPeer(kZModemPeer, isUpload ? kZModemPeer.receiver : Format("%s big.bin", kZModemPeer.sender));
  EXPECT_TRUE(isUpload ? Upload(rig.comm, "big.bin") : Download(rig.comm, ""));
  // For as long as it gets on: a large file can outlast the rig's patience.
  for (long done = -1; rig.AwaitEnd() > 0 && GetTransferBytesTransferred(rig.comm) > done;) {
    done = GetTransferBytesTransferred(rig.comm);
  }
  EXPECT_EQ(GetTransferStatus(rig.comm), PW_TRANSFER_SUCCESS);
  EXPECT_EQ(rig.cable.WaitForPeer(), 0);
  RunShell(Format("cmp %s %s", rig.local.LinuxPath("big.bin").c_str(), rig.remote.LinuxPath("big.bin").c_str()));
  return peak;
}

TEST(TransferMemory, GrowthWithTheFile) {
  for (const bool isUpload : {true, false}) {
    const auto small = static_cast<double>(PeakMemory(kMebibyte, isUpload));
    const auto large = static_cast<double>(PeakMemory(32 * kMebibyte, isUpload));
    PrintRow(Format("Memory of a ZModem %s, 32 MiB against 1 MiB", isUpload ? "upload" : "download"),
             Format("%+.0f KiB", (large - small) / 1024), "under 2,048 KiB");
  }
}

// ---- Giving up ----

enum class Trouble { kDeadLine, kGarbage };

struct Direction {
  Peer peer;
  bool isUpload;
  Trouble trouble;
  bool isFromTheStart;  // or from 2 KiB into the file
};

// Seconds from the trouble to the end of the transfer, or a negative number when it did not fail by itself.
double SecondsToGiveUp(const Direction& direction) {
  constexpr DWORD kLongest = 20 * 60 * 1000;
  static std::mutex folders;  // which are numbered
  std::unique_lock lock(folders);
  TransferRig rig;
  lock.unlock();
  std::optional<Stopwatch> watch;
  const auto goWrong = [&] {
    direction.trouble == Trouble::kGarbage ? rig.FillLineWithGarbage() : rig.cable.SetDead(true);
    watch.emplace();
  };
  rig.cable.SetBaudRate(460'800);
  const std::vector<NamedFile> files = {{"a", RandomBytes(1'000'000)}};
  if (direction.isFromTheStart) {
    // No peer ever speaks: the library alone decides when to stop.
    WriteWholeFile(rig.local.Path(files[0].name), files[0].contents);
    goWrong();
    const bool hasStarted = direction.isUpload
                                ? Upload(rig.comm, files[0].name.c_str())
                                : Download(rig.comm, direction.peer.CarriesNames() ? "" : files[0].name.c_str());
    EXPECT_TRUE(hasStarted);
  } else {
    rig.onStatus = [&](int status) {
      if (!watch && status == PW_TRANSFER_TRANSFERRING && GetTransferBytesTransferred(rig.comm) >= 2048) goWrong();
    };
    direction.isUpload ? rig.StartUpload(direction.peer, files) : rig.StartDownload(direction.peer, files);
  }
  const bool hasEnded = WaitUntil([&] { return GetTransferStatus(rig.comm) <= PW_TRANSFER_SUCCESS; }, kLongest);
  return hasEnded && watch && GetTransferStatus(rig.comm) == PW_TRANSFER_FAILED ? watch->Seconds() : -1;
}

// Every protocol and direction at once, each on a thread and a cable of its own, for the slowest take minutes.
TEST(Transfer, TimeToGiveUp) {
  std::vector<Direction> directions;
  for (const bool isFromTheStart : {false, true}) {
    for (const Trouble trouble : {Trouble::kDeadLine, Trouble::kGarbage}) {
      for (const Peer& peer :
           {kXModemPeer, kXModemCrcPeer, kXModem1KPeer, kYModemPeer, kYModemGPeer, kZModemPeer, kGKermitPeer}) {
        for (const bool isUpload : {true, false}) directions.push_back({peer, isUpload, trouble, isFromTheStart});
      }
    }
  }
  std::vector<double> seconds(directions.size());
  std::vector<std::thread> threads;
  for (size_t index = 0; index < directions.size(); ++index) {
    threads.emplace_back([&, index] { seconds[index] = SecondsToGiveUp(directions[index]); });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t index = 0; index < directions.size(); ++index) {
    const Direction& direction = directions[index];
    EXPECT_GE(seconds[index], 0) << direction.peer.name << (direction.isUpload ? " upload" : " download");
    PrintRow(Format("%s %s, the line %s %s", direction.peer.name, direction.isUpload ? "upload" : "download",
                    direction.trouble == Trouble::kGarbage ? "is garbage" : "is dead",
                    direction.isFromTheStart ? "from the start" : "after 2 KiB"),
             Format("%.0f s", seconds[index]));
  }
}

// Behind CTS that a device holds off once it has gone: from 2 KiB into the file the port takes nothing, and nothing
// answers. One protocol to a process, since the device holds every port that the library opens.
class TransferHeld : public testing::TestWithParam<Peer> {};

TEST_P(TransferHeld, TimeToGiveUp) {
  constexpr DWORD kLongest = 20 * 60 * 1000;
  FakeDevice device;
  TransferRig rig;
  std::optional<Stopwatch> watch;
  rig.onStatus = [&](int status) {
    if (watch || status != PW_TRANSFER_TRANSFERRING || GetTransferBytesTransferred(rig.comm) < 2048) return;
    rig.cable.KillPeer();
    device.holdsOutput = true;
    watch.emplace();
  };
  rig.cable.SetBaudRate(460'800);
  rig.StartUpload(GetParam(), {{"a", RandomBytes(1'000'000)}});
  const bool hasEnded = WaitUntil([&] { return GetTransferStatus(rig.comm) <= PW_TRANSFER_SUCCESS; }, kLongest);
  EXPECT_TRUE(hasEnded && watch && GetTransferStatus(rig.comm) == PW_TRANSFER_FAILED);
  PrintRow(Format("%s upload, the line takes nothing after 2 KiB", GetParam().name),
           Format("%.0f s", watch ? watch->Seconds() : -1));
  device.holdsOutput = false;
}

INSTANTIATE_TEST_SUITE_P(Protocols, TransferHeld,
                         testing::Values(kXModemPeer, kXModemCrcPeer, kXModem1KPeer, kYModemPeer, kYModemGPeer,
                                         kZModemPeer, kGKermitPeer),
                         testing::PrintToStringParamName());

}  // namespace
