// XModem, YModem and ZModem against lrzsz, over the cable.
#include <gmock/gmock.h>

#include <algorithm>
#include <numeric>
#include <thread>

#include "rig/fake_device.h"
#include "transfer/transfer_rig.h"
#include "transfer/xyzmodem_wire.h"

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

namespace {

std::string AllByteValues() {
  std::string bytes(256, '\0');
  std::iota(bytes.begin(), bytes.end(), '\0');
  return bytes;
}

// Around the lengths of blocks and of ZModem's frames, and so long that the block number wraps.
std::vector<NamedFile> AssortedFiles(size_t blockLength) {
  std::vector<NamedFile> files = {{"values", AllByteValues() + std::string(10, CAN) +
                                                 "\r@\r**\x18"
                                                 "B00"}};
  for (const size_t size : {size_t{0}, size_t{1}, blockLength - 1, blockLength, blockLength + 1, 257 * blockLength}) {
    files.push_back({"size" + std::to_string(size), RandomBytes(size, size)});
  }
  return files;
}

struct Direction {
  Peer peer;
  bool isUpload;
};

void PrintTo(const Direction& direction, std::ostream* out) {
  *out << direction.peer.name << (direction.isUpload ? "Upload" : "Download");
}

std::vector<Direction> BothWays(std::initializer_list<Peer> peers) {
  std::vector<Direction> directions;
  for (const Peer& peer : peers) directions.insert(directions.end(), {{peer, false}, {peer, true}});
  return directions;
}

const std::initializer_list<Peer> kEveryProtocol = {kXModemPeer, kXModemCrcPeer, kXModem1KPeer,
                                                    kYModemPeer, kYModemGPeer,   kZModemPeer};

class Lrzsz : public TransferTest, public testing::WithParamInterface<Direction> {
 protected:
  void Start(const std::vector<NamedFile>& files) {
    GetParam().isUpload ? StartUpload(peer, files) : StartDownload(peer, files);
  }

  void ExpectTransfer(const std::vector<NamedFile>& files) {
    Start(files);
    ExpectArrival(peer, files, GetParam().isUpload ? remote : local);
  }

  // The action runs once some data has crossed. From then on the clock, if there is one, races.
  void ExpectFailureAfter(const std::function<void()>& action, FakeClock* clock = nullptr, size_t size = 1'000'000) {
    bool hasActed = false;
    onStatus = [&](int status) {
      if (status != PW_TRANSFER_TRANSFERRING || GetTransferBytesTransferred(comm) < 2048) return;
      if (!std::exchange(hasActed, true)) action();
    };
    cable.SetBaudRate(460'800);
    Start({{"a", RandomBytes(size)}});
    EXPECT_TRUE(WaitUntil([&] {
      if (hasActed && clock) clock->Advance(2000);
      return GetTransferStatus(comm) <= PW_TRANSFER_SUCCESS;
    }));
    EXPECT_EQ(GetTransferStatus(comm), PW_TRANSFER_FAILED);
    EXPECT_TRUE(hasActed);
    EXPECT_THAT(statuses, Not(Contains(PW_TRANSFER_FILE_DONE)));
    onStatus = nullptr;
  }

  const Peer& peer = GetParam().peer;
};

TEST_P(Lrzsz, FilesOfEverySizeArriveIntact) {
  const std::vector<NamedFile> files = AssortedFiles(peer.protocol < PW_PROTOCOL_XMODEM_1K ? kShortBlock : kLongBlock);
  if (peer.CarriesNames()) {
    ExpectTransfer(files);
  } else {
    for (const NamedFile& file : files) ExpectTransfer({file});
  }
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_FILE_DONE), std::ssize(files));
}

INSTANTIATE_TEST_SUITE_P(, Lrzsz, testing::ValuesIn(BothWays(kEveryProtocol)), testing::PrintToStringParamName());

// Every protocol with a CRC. A streamed one cannot repeat a block.
class LrzszNoise : public Lrzsz {};

TEST_P(LrzszNoise, IsOvercome) {
  DeleteLog();
  SetTracelyTransfer(comm, 1);
  cable.SetNoise(10'000, 2);
  ExpectTransfer({{"a", RandomBytes(30'000)}});
  EXPECT_THAT(ReadLog(), testing::AnyOf(HasSubstr("Line noise detected"), HasSubstr("did not receive sector"),
                                        HasSubstr("getinsync: Rxpos")));
}

TEST_P(LrzszNoise, IsOvercomeAtFullSpeed) {
  cable.SetBaudRate(921'600);
  SetSettings(comm, "921600,n,8,1");
  cable.SetNoise(5'000, 3);
  // Some twenty damaged bytes each way. An upload to rz waits out its ten seconds after each lost header.
  ExpectTransfer({{"a", RandomBytes(100'000)}});
}

INSTANTIATE_TEST_SUITE_P(, LrzszNoise,
                         testing::ValuesIn(BothWays({kXModemCrcPeer, kXModem1KPeer, kYModemPeer, kZModemPeer})),
                         testing::PrintToStringParamName());

// rz asks again for a position when more of what went before its request reaches it, so a request can come after the
// sender has gone back, or after the file's end, and it may answer one frame twice. On every noise pattern, what sz
// delivers to rz on the same cable and noise the library delivers too, and reports. A receiver that wants every
// control character escaped has the file offered twice.
struct NoisyUploads {
  const char* name;
  Peer peer;
  int baudRate;
  int oneByteIn;
  size_t fileSize;
  size_t fileCount;
  unsigned atOnce = 8;
  // Patterns on which sz delivers: one on which it fails says nothing of the library, but most must leave the
  // comparison something. Escaping every control character at full speed, sz gives up on more, and more still when
  // many run at once.
  int leastComparisons = 4;
};

void PrintTo(const NoisyUploads& uploads, std::ostream* out) { *out << uploads.name; }

class LrzszNoisyUpload : public testing::TestWithParam<NoisyUploads> {};

// The patterns run so many at a time, each on threads and cables of its own.
TEST_P(LrzszNoisyUpload, DeliversWhatTheirOwnSenderDelivers) {
  constexpr unsigned kSeeds = 8;
  const NoisyUploads& uploads = GetParam();
  std::vector<std::optional<double>> peers(kSeeds), ours(kSeeds);
  std::vector<std::thread> threads;
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    if (seed % uploads.atOnce == 0) {
      for (std::thread& thread : threads) thread.join();
      threads.clear();
    }
    threads.emplace_back([&, seed] {
      std::vector<NamedFile> files;
      for (size_t index = 0; index < uploads.fileCount; ++index) {
        files.push_back({std::string(1, static_cast<char>('a' + index)), RandomBytes(uploads.fileSize, seed + index)});
      }
      const NoisyUpload upload({uploads.baudRate, uploads.oneByteIn, seed}, files);
      std::thread between([&] { peers[seed] = upload.BetweenPeers(uploads.peer); });
      ours[seed] = upload.ToPeer(uploads.peer);
      between.join();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_GE(std::ranges::count_if(peers, [](const auto& seconds) { return seconds.has_value(); }),
            uploads.leastComparisons);
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    EXPECT_TRUE(ours[seed] || !peers[seed]) << "sz delivered on seed " << seed << ", the library did not";
  }
}

INSTANTIATE_TEST_SUITE_P(, LrzszNoisyUpload,
                         testing::Values(NoisyUploads{"Slow", kZModemPeer, 9600, 5000, 12'000, 1},
                                         NoisyUploads{"SlowBatch", kZModemPeer, 9600, 5000, 12'000, 3},
                                         NoisyUploads{"SlowEscaping", kZModemEscapingPeer, 9600, 5000, 12'000, 1},
                                         NoisyUploads{"Fast", kZModemPeer, 921'600, 50'000, 300'000, 1},
                                         NoisyUploads{"FastBatch", kZModemPeer, 921'600, 50'000, 300'000, 3},
                                         NoisyUploads{"FastEscaping", kZModemEscapingPeer, 921'600, 50'000, 300'000, 1,
                                                      4, 2}),
                         testing::PrintToStringParamName());

class LrzszTrouble : public Lrzsz {};

TEST_P(LrzszTrouble, ThePeerCancels) {
  ExpectFailureAfter([this] {
    cable.KillPeer();
    cable.Send(kCancel);
  });
  ExpectUsablePort();
}

TEST_P(LrzszTrouble, TheHostCancels) {
  ExpectFailureAfter([this] { AbortTransfer(comm); });
  EXPECT_GT(cable.WaitForPeer(), 0);
  ExpectUsablePort();
}

TEST_P(LrzszTrouble, TheLineDies) {
  FakeClock clock;
  ExpectFailureAfter([&] { cable.SetDead(true); }, &clock);
  ExpectUsablePort();
}

// A streamed upload hears only a cancel, and goes on to the end of the file.
TEST_P(LrzszTrouble, TheLineTurnsToGarbage) {
  FakeClock clock;
  ExpectFailureAfter([this] { FillLineWithGarbage(); }, &clock, 200'000);
  ExpectUsablePort();
}

void StartWithoutPeer(TransferRig& rig, const Direction& direction) {
  SetProtocol(rig.comm, direction.peer.protocol);
  if (direction.isUpload) {
    WriteWholeFile(rig.local.Path("a"), RandomBytes(10'000));
    EXPECT_TRUE(Upload(rig.comm, "a"));
  } else {
    EXPECT_TRUE(Download(rig.comm, direction.peer.CarriesNames() ? "" : "a"));
  }
}

// The transfer has to give up by itself, on a clock that races.
void ExpectFailureByItself(TransferRig& rig, FakeClock& clock) {
  EXPECT_TRUE(WaitUntil([&] {
    clock.Advance(2000);
    return GetTransferStatus(rig.comm) <= PW_TRANSFER_SUCCESS;
  }));
  EXPECT_EQ(GetTransferStatus(rig.comm), PW_TRANSFER_FAILED);
  rig.ExpectUsablePort();
}

// No peer ever speaks.
void ExpectFailureOnGarbage(TransferRig& rig, const Direction& direction, const std::string& garbage) {
  FakeClock clock;
  rig.FillLineWithGarbage(garbage);
  StartWithoutPeer(rig, direction);
  ExpectFailureByItself(rig, clock);
}

TEST_P(LrzszTrouble, TheLineHoldsOnlyGarbage) { ExpectFailureOnGarbage(*this, GetParam(), "exec yes 'line noise'"); }

INSTANTIATE_TEST_SUITE_P(, LrzszTrouble, testing::ValuesIn(BothWays(kEveryProtocol)),
                         testing::PrintToStringParamName());

// Bytes that a search for a header or a packet passes over, or that a step repeats after: a pad, with which every
// header starts, XON, and the end of a file. Each one counts, or a line of nothing else would hold the transfer for
// ever.
class LineOfOneByte : public TransferTest, public testing::WithParamInterface<std::tuple<Direction, char>> {};

TEST_P(LineOfOneByte, EndsTheTransfer) {
  const auto& [direction, byte] = GetParam();
  ExpectFailureOnGarbage(*this, direction, OnlyByte(byte));
}

// XModem cannot tell a line of ends from an empty file.
std::vector<std::tuple<Direction, char>> OneByteLines() {
  std::vector<std::tuple<Direction, char>> lines;
  for (const Direction& direction :
       BothWays({kXModemPeer, kXModemCrcPeer, kXModem1KPeer, kYModemPeer, kYModemGPeer, kZModemPeer, kGKermitPeer})) {
    for (const char byte : {ZPAD, XON, EOT}) {
      if (byte != EOT || direction.isUpload || direction.peer.CarriesNames()) lines.emplace_back(direction, byte);
    }
  }
  return lines;
}

INSTANTIATE_TEST_SUITE_P(, LineOfOneByte, testing::ValuesIn(OneByteLines()),
                         [](const testing::TestParamInfo<std::tuple<Direction, char>>& info) {
                           std::ostringstream name;
                           PrintTo(std::get<0>(info.param), &name);
                           const char byte = std::get<1>(info.param);
                           name << (byte == ZPAD ? "Pads" : byte == XON ? "Xons" : "Ends");
                           return name.str();
                         });

class LrzszBatch : public TransferTest {};

TEST_F(LrzszBatch, ZModemResumesWhenEitherSideAsks) {
  const std::string whole = RandomBytes(20'000), start(10'000, 'o');
  // The start differs from the sender's, to show that it did not cross again.
  const struct {
    bool isUpload;
    int resumeMethod;
    const char* options;
    size_t kept;
  } cases[] = {{false, 1, "", 9728}, {false, 0, "-r", 9728}, {false, 0, "", 0}, {true, 1, "", 9216}, {true, 0, "", 0}};
  for (const auto& [isUpload, resumeMethod, options, kept] : cases) {
    const TempFolder& receiver = isUpload ? remote : local;
    WriteWholeFile(receiver.Path("a"), start);
    SetResumeMethod(comm, resumeMethod);
    isUpload ? StartUpload(kZModemPeer, {{"a", whole}}) : StartDownload(kZModemPeer, {{"a", whole}}, options);
    ExpectArrival(kZModemPeer, {{"a", start.substr(0, kept) + whole.substr(kept)}}, receiver);
  }
}

TEST_F(LrzszBatch, ZModemReceivesWithTheSendersOtherHabits) {
  const std::vector<NamedFile> files = {{"a", AllByteValues() + RandomBytes(9000)}};
  for (const char* options : {"--escape", "--16-bit-crc", "--windowsize 2048", "--packetlen 64 --framelen 256"}) {
    SCOPED_TRACE(options);
    WriteWholeFile(local.Path("a"), "old");
    StartDownload(kZModemPeer, files, options);
    ExpectArrival(kZModemPeer, files, local);
  }
}

TEST_F(LrzszBatch, ZModemSendsToAReceiverThatWantsEveryControlEscaped) {
  for (const int baudRate : {115'200, 921'600}) {
    SCOPED_TRACE(baudRate);
    cable.SetBaudRate(baudRate);
    const std::string at = std::to_string(baudRate);
    const std::vector<NamedFile> files = {{"values" + at, AllByteValues() + RandomBytes(40'000, baudRate)},
                                          {"short" + at, "\r\n\x11\x13\x18"}};
    StartUpload(kZModemPeer, files, "--escape");
    ExpectArrival(kZModemPeer, files, remote);
  }
}

TEST_F(LrzszBatch, YModemSendsToAZModemReceiver) {
  const Peer peer{"", PW_PROTOCOL_YMODEM, "", "rz -b --escape"};
  ExpectUpload(peer, {{"a", AllByteValues() + RandomBytes(9000)}, {"b", "second"}});
}

// A receiver that asks with C wants each block acknowledged, and one that asks with G takes a stream.
TEST_F(LrzszBatch, YModemGStreamsOnlyToAReceiverThatAsksForIt) {
  const Peer acknowledging{"rb", PW_PROTOCOL_YMODEM_G, "", "rb -b"};
  for (const Peer& peer : {kYModemGPeer, acknowledging}) {
    for (const int baudRate : {115'200, 921'600}) {
      cable.SetBaudRate(baudRate);
      const std::string at = peer.name + std::to_string(baudRate);
      SCOPED_TRACE(at);
      const std::vector<NamedFile> files = {{"values" + at, AllByteValues() + RandomBytes(40'000, baudRate)},
                                            {"short" + at, "\r\n\x11\x13\x18"}};
      ExpectUpload(peer, files);
    }
  }
}

TEST_F(LrzszBatch, TimesAndSubFoldersAreKept) {
  const auto timeOf = [](const std::string& path) { return RunShell("stat -c %Y " + path); };
  RunShell("cd " + remote.LinuxPath() + " && mkdir -p y/deep z/deep && echo 1 | tee y/deep/a >z/deep/a");
  RunShell("cd " + remote.LinuxPath() + " && touch -d @1000000000 y/deep/a z/deep/a");
  for (const auto& [peer, name] : {std::pair(kYModemPeer, "y/deep/a"), {kZModemPeer, "z/deep/a"}}) {
    RunPeer(peer, Format("%s --full-path %s", peer.sender, name));
    ASSERT_TRUE(Download(comm, ""));
    ExpectArrival(peer, {{name, "1\n"}}, local);
    EXPECT_THAT(timeOf(local.LinuxPath(name)), testing::StartsWith("1000000000"));

    RunShell("rm -f " + remote.LinuxPath("a"));
    RunPeer(peer, peer.receiver);
    ASSERT_TRUE(Upload(comm, name));
    ExpectArrival(peer, {{"a", "1\n"}}, remote);
    EXPECT_THAT(timeOf(remote.LinuxPath("a")), testing::StartsWith("1000000000"));
  }
}

TEST_F(LrzszBatch, AFileThatTheReceiverProtectsIsSkipped) {
  WriteWholeFile(remote.Path("a"), "old");
  StartUpload(kZModemPeer, {{"a", "new"}, {"b", "second"}}, "--protect");
  ExpectArrival(kZModemPeer, {{"a", "old"}, {"b", "second"}}, remote);
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_FILE_SKIPPED), 1);
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_FILE_DONE), 1);
}

TEST_F(LrzszBatch, AFileThatCannotBeCreatedFailsTheTransferButNotTheNextFile) {
  RunShell("mkdir " + local.LinuxPath("a"));
  StartDownload(kZModemPeer, {{"a", "first"}, {"b", "second"}});
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_FAILED);
  EXPECT_EQ(ReadWholeFile(local.Path("b")), "second");
  EXPECT_EQ(std::ranges::count(statuses, PW_TRANSFER_FILE_SKIPPED), 1);
}

// sz of a file that is not there asks for the download, cancels and leaves, all before the receiver is ready. Once it
// has gone, all of that waits at the start.
TEST_F(LrzszBatch, ZModemEndsAtOnceWhenTheSenderHasCancelledBeforeTheStart) {
  RunPeer(kZModemPeer, "sz -b missing");
  EXPECT_GT(cable.WaitForPeer(), 0);
  ASSERT_TRUE(Download(comm, ""));
  EXPECT_TRUE(WaitUntil([&] { return GetTransferStatus(comm) <= PW_TRANSFER_SUCCESS; }));
  EXPECT_EQ(GetTransferStatus(comm), PW_TRANSFER_FAILED);
  ExpectUsablePort();
}

// By the time that the refusal goes, sz has had a second ZRINIT, the answer to its request, and passes over all that
// comes before the next header.
TEST_F(LrzszBatch, AZModemSenderHearsThatItsNameIsRefused) {
  WriteWholeFile(remote.Path("a"), "1");
  RunPeer(kZModemPeer, "sz -b --full-path " + remote.LinuxPath("a"));
  ASSERT_TRUE(Download(comm, ""));
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_FAILED);
  EXPECT_GT(cable.WaitForPeer(), 0);
  EXPECT_EQ(RunShell("find " + local.LinuxPath() + " -type f"), "");
  ExpectUsablePort();
}

// A header begins, and then the line carries only bytes that the readers of its rest pass over: flow control, or with
// every control character escaped any of them. They may take the time of one read, and no more.
struct BrokenHeader {
  const char* name;
  bool isUpload;
  bool escapesAll;
  std::string start;
  char garbage;
};

void PrintTo(const BrokenHeader& header, std::ostream* out) { *out << header.name; }

const std::string kEscape = Byte(ZDLE);

class ZModemHeaderCutShort : public TransferTest, public testing::WithParamInterface<BrokenHeader> {};

TEST_P(ZModemHeaderCutShort, EndsTheTransfer) {
  const BrokenHeader& header = GetParam();
  FakeClock clock;
  StartWithoutPeer(*this, {kZModemPeer, header.isUpload});
  if (header.isUpload) {
    ASSERT_THAT(cable.ReceiveThrough(HexHeader(ZRQINIT).substr(0, 6)), testing::EndsWith("B00"));
    if (header.escapesAll) {
      // The first offer went out before this, and goes again with every control character escaped.
      ASSERT_THAT(cable.ReceiveThrough(kEscape + "k"), testing::EndsWith("k"));
      cable.Send(HexHeader(ZRINIT, Flags(CANFDX | CANOVIO | ESCCTL)));
      ASSERT_THAT(cable.ReceiveThrough("*" + kEscape + "A" + kEscape + "D"), testing::EndsWith("D"));
    }
  } else {
    ASSERT_THAT(cable.ReceiveThrough(HexHeader(ZRINIT).substr(0, 6)), testing::EndsWith("B01"));
    if (header.escapesAll) {
      cable.Send(BinaryHeader(ZSINIT, Flags(ESCCTL)) + Subpacket(std::string(kAttentionLength, '\0'), ZCRCW));
      ASSERT_THAT(cable.ReceiveThrough(HexHeader(ZACK).substr(0, 6)), testing::EndsWith("B03"));
    }
  }
  std::string printed = "printf '";
  for (const uint8_t byte : header.start) printed += Format("\\%03o", byte);
  FillLineWithGarbage(printed + "'; " + OnlyByte(header.garbage));
  ExpectFailureByItself(*this, clock);
}

const BrokenHeader kBrokenHeaders[] = {
    {"DownloadHex", false, false, "**" + kEscape + "B", XOFF},
    {"DownloadBinary", false, false, "*" + kEscape + "A", XON},
    {"DownloadEscape", false, false, "*" + kEscape + "A" + kEscape, static_cast<char>(XOFF | kParityBit)},
    {"DownloadEscapingAll", false, true, "*" + kEscape + "A", '\0'},
    {"UploadHex", true, false, "**" + kEscape + "B0", static_cast<char>(XOFF | kParityBit)},
    {"UploadEscapingAll", true, true, "*" + kEscape + "C", '\x01'},
};

INSTANTIATE_TEST_SUITE_P(, ZModemHeaderCutShort, testing::ValuesIn(kBrokenHeaders), testing::PrintToStringParamName());

// ---- What lrzsz does not do ----

class ScriptedPeer : public TransferTest {};

TEST_F(ScriptedPeer, WhatArrivesWithTheLastByteIsLeftForTheHost) {
  SetProtocol(comm, PW_PROTOCOL_XMODEM_CRC);
  ASSERT_TRUE(Download(comm, "a"));
  ASSERT_EQ(cable.Receive(1), "C");
  cable.Send(Block(1, "data"));
  ASSERT_EQ(cable.Receive(1), kAck);
  cable.Send(kEot + "prompt");
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_SUCCESS);
  std::string left;
  EXPECT_TRUE(WaitUntil([&] { return (left += TakeInput(comm)) == "prompt"; })) << left;
}

// Like lrzsz, a receiver that is slow with a block drops all that has come by the time it answers.
TEST_F(ScriptedPeer, TheCancelWaitsForTheAnswerToTheBlockOnTheLine) {
  SetProtocol(comm, PW_PROTOCOL_XMODEM_CRC);
  WriteWholeFile(local.Path("a"), RandomBytes(1000));
  ASSERT_TRUE(Upload(comm, "a"));
  cable.Send("C");
  ASSERT_EQ(cable.Receive(kShortBlock + 5).size(), kShortBlock + 5);
  AbortTransfer(comm);
  DispatchMessagesFor(300);
  EXPECT_EQ(cable.ReceiveWaiting(), "") << "the cancel came before the answer";
  cable.Send(kAck);
  EXPECT_THAT(cable.ReceiveThrough(kCancel), testing::EndsWith(kCancel));
  EXPECT_EQ(AwaitEnd(), PW_TRANSFER_FAILED);
}

TEST_F(ScriptedPeer, AHostileNameEndsTheTransferAndCreatesNothing) {
  RunShell("mkdir " + local.LinuxPath("in"));
  SetXferPath(comm, local.Path("in").c_str());
  for (const int protocol : {PW_PROTOCOL_YMODEM, PW_PROTOCOL_ZMODEM}) {
    SetProtocol(comm, protocol);
    for (const std::string& name :
         {std::string("../a"), local.Path("a"), local.LinuxPath("a"), std::string("com5.txt")}) {
      cable.ReceiveWaiting();
      ASSERT_TRUE(Download(comm, ""));
      cable.ReceiveThrough(protocol == PW_PROTOCOL_YMODEM ? "C" : "B01");
      cable.Send(protocol == PW_PROTOCOL_YMODEM ? NameBlock(name, "1") : Offer(name, "1"));
      EXPECT_THAT(cable.ReceiveThrough(kCancel), testing::EndsWith(kCancel)) << name;
      EXPECT_EQ(AwaitEnd(), PW_TRANSFER_FAILED) << name;
    }
  }
  EXPECT_THAT(statuses, testing::Each(PW_TRANSFER_FAILED));
  EXPECT_EQ(RunShell("find " + local.LinuxPath() + " -type f"), "");
}

// ---- A download on a noisy line ----

// sz hands its whole file to the line at once, and once it has answered a request for a position, waits a minute for
// the next word. So a piece that comes damaged early leaves the receiver more than a minute of what it cannot use at
// 9,600 baud, during which it has to ask again, and the file has to be that long. On every noise pattern, what sz
// delivers to rz on the same cable and noise the library delivers too.
class LrzszNoisyDownload : public testing::Test {
 protected:
  using Clock = std::chrono::steady_clock;
  static constexpr NoisyLine kLine{9600, 5000, 0};
  static constexpr size_t kFileSize = 60'000;
  static constexpr DWORD kLongest = 15 * 60 * 1000;

  static double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  // sz at the far end as for the library, and rz in its place.
  static std::optional<double> BetweenPeers(const NamedFile& file, unsigned seed) {
    std::unique_lock lock(s_folders);
    const TempFolder from, to;
    Cable cable(kLine.baudRate);
    lock.unlock();
    cable.SetNoise(kLine.oneByteIn, seed);
    WriteWholeFile(from.Path(file.name), file.contents);
    const Clock::time_point start = Clock::now();
    kZModemPeer.Run(cable, Cable::kNear, to, kZModemPeer.receiver);
    kZModemPeer.Run(cable, Cable::kFar, from, Format("%s %s", kZModemPeer.sender, file.name.c_str()));
    const bool hasEnded = cable.WaitForPeer(Cable::kNear, kLongest) == 0;
    const double seconds = SecondsSince(start);
    const bool isSame = FileExists(to.Path(file.name)) && ReadWholeFile(to.Path(file.name)) == file.contents;
    return hasEnded && cable.WaitForPeer(Cable::kFar) == 0 && isSame ? std::optional(seconds) : std::nullopt;
  }

  static std::optional<double> FromPeer(const NamedFile& file, unsigned seed) {
    std::unique_lock lock(s_folders);
    TransferRig rig(kLine.baudRate);
    lock.unlock();
    SetSettings(rig.comm, Format("%d,n,8,1", kLine.baudRate).c_str());
    rig.cable.SetNoise(kLine.oneByteIn, seed);
    const Clock::time_point start = Clock::now();
    rig.StartDownload(kZModemPeer, {file});
    // For as long as it gets on: retries on a slow line outlast the rig's patience.
    for (long done = -1; rig.AwaitEnd() > 0 && GetTransferBytesTransferred(rig.comm) > done;) {
      done = GetTransferBytesTransferred(rig.comm);
    }
    const double seconds = SecondsSince(start);
    const bool isReported = GetTransferStatus(rig.comm) == PW_TRANSFER_SUCCESS &&
                            std::ranges::count(rig.statuses, PW_TRANSFER_FILE_DONE) == 1;
    const bool isSame =
        FileExists(rig.local.Path(file.name)) && ReadWholeFile(rig.local.Path(file.name)) == file.contents;
    return isReported && rig.cable.WaitForPeer() == 0 && isSame ? std::optional(seconds) : std::nullopt;
  }

  static inline std::mutex s_folders;  // which are numbered
};

// The patterns run at once, each on threads and cables of its own.
TEST_F(LrzszNoisyDownload, DeliversWhatRzDelivers) {
  constexpr unsigned kSeeds = 8;
  std::vector<std::optional<double>> peers(kSeeds), ours(kSeeds);
  std::vector<std::thread> threads;
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    threads.emplace_back([&, seed] {
      const NamedFile file{"a", RandomBytes(kFileSize, seed)};
      std::thread between([&] { peers[seed] = BetweenPeers(file, seed); });
      ours[seed] = FromPeer(file, seed);
      between.join();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_GE(std::ranges::count_if(peers, [](const auto& seconds) { return seconds.has_value(); }), int{kSeeds / 2});
  for (unsigned seed = 0; seed < kSeeds; ++seed) {
    const auto shown = [](const std::optional<double>& seconds) {
      return seconds ? Format("%.0f s", *seconds) : std::string("failed");
    };
    std::printf("seed %u: the library %s, rz %s\n", seed, shown(ours[seed]).c_str(), shown(peers[seed]).c_str());
    EXPECT_TRUE(ours[seed] || !peers[seed]) << "rz received on seed " << seed << ", the library did not";
  }
}

}  // namespace
