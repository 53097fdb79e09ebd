// XModem and YModem against a far side that follows a script.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "rig/test_files.h"
#include "transfer/memory_transfer.h"
#include "transfer/xyzmodem_wire.h"

using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

namespace {

// Each fills a 128-byte block exactly, so no filler mixes in, and the digits show which block was
// stored where.
const std::string kFirst(128, '1'), kSecond(128, '2');
// Ends the dropping of input after a bad block.
const std::string kSilence;

// Flips one bit of a copy, so the caller's block stays intact for the resend. Index 0 is the
// block's type, 1 its number, 2 the complement of the number, and the data start at 3. An index
// past the end throws from at().
std::string Damaged(std::string block, size_t index) {
  block.at(index) ^= 0x40;
  return block;
}

// ---- Receiving ----

TEST(BlockReceive, StoresARepeatedBlockOnceAndLeavesWhatFollowsTheEnd) {
  for (const auto& [protocol, check, request] :
       {std::tuple(kProtocolXModem, Check::kChecksum, kNak), {kProtocolXModemCrc, Check::kCrc16, "C"}}) {
    MemoryTransfer transfer;
    // XModem carries no file size. These 1000 bytes travel in a 1024-byte block, and the 24 bytes
    // of filler end up in the file.
    const std::string last = RandomBytes(1000);
    transfer.replies = {Block(1, kFirst, check), Block(1, kFirst, check), Block(2, last, check), kEot + "prompt"};
    ASSERT_TRUE(transfer.Run(protocol, kDownload));
    // The request, then answers to block 1, its repeat, block 2 and the end. Without an answer to
    // the repeat, a sender that missed the first ACK would be stuck on block 1.
    EXPECT_EQ(transfer.sent, request + kAck + kAck + kAck + kAck);
    EXPECT_EQ(transfer.files.contents["in\\UNTITLED.000"], kFirst + last + std::string(24, kFiller));
    // Two reports for three blocks, as the repeat adds nothing: 128, then 128 + 1024 = 1152.
    EXPECT_THAT(transfer.progress, ElementsAre(128, 1152));
    // After the answer, for which the line waits.
    EXPECT_THAT(transfer.sentAtProgress, ElementsAre(2, 4));
    EXPECT_EQ(transfer.Unread(), "prompt");
  }
}

TEST(BlockReceive, AsksAgainForABadBlock) {
  const std::string block = Block(2, kSecond);
  // Each way to spoil block 2, with the message that it must leave. Index 2 breaks the complement
  // of the number, and index 50 the data, which the CRC catches. A whole block takes 3 + 128 + 2 =
  // 133 bytes, so 132 lack just the last byte of the CRC. A lone CAN is not taken for a cancel:
  // the receiver waits on and times out.
  const std::pair<std::string, const char*> cases[] = {
      {Damaged(block, 0), "Line noise detected: Unexpected sector type"},
      {Damaged(block, 2), "Line noise detected: invalid sector number"},
      {Damaged(block, 50), "Line noise detected"},
      {block.substr(0, 100), "Timeout waiting for sector"},
      {block.substr(0, 132), "Timeout waiting for sector"},
      {Byte(CAN), "Timeout waiting for sector"},
  };
  for (const auto& [bad, message] : cases) {
    MemoryTransfer transfer;
    transfer.replies = {Damaged(Block(1, kFirst), 9), kSilence, Block(1, kFirst), bad};
    transfer.onSend = [&](std::string_view data) {
      if (data == kNak) transfer.replies = {block, kEot};
    };
    ASSERT_TRUE(transfer.Run(kProtocolXModemCrc, kDownload)) << message;
    // Before the first good block a bad one is answered by repeating the opening C; after it, NAK
    // asks for the repeat. The good copy of block 2 is not queued until that NAK has gone, so a
    // receiver that merely waited would fail.
    EXPECT_EQ(transfer.sent, "CC" + kAck + kNak + kAck + kAck) << message;
    EXPECT_EQ(transfer.files.contents["in\\UNTITLED.000"], kFirst + kSecond);
    EXPECT_THAT(transfer.messages, Contains(message));
  }
}

TEST(BlockReceive, YModemCutsFilesToTheirSizeAndSetsTheirTime) {
  for (const int protocol : {kProtocolYModem, kProtocolYModemG}) {
    MemoryTransfer transfer;
    // Resuming is on and 600 bytes are there already, yet the new data must replace them: nothing
    // is kept or added to.
    transfer.resumes = true;
    transfer.files.contents["in\\a"] = std::string(600, 'o');
    const std::string data = RandomBytes(1000);
    // The first end comes twice, as when its answer is lost.
    transfer.replies = {NameBlock("a", "1000 1750 100644"),
                        Block(1, data),
                        kEot,
                        kEot + "?",
                        NameBlock("no size"),
                        Block(1, kFirst),
                        kEot,
                        NameBlock("")};
    ASSERT_TRUE(transfer.Run(protocol, kDownload));
    // For each file: C and ACK for the header, C for the data, then an ACK for the block and one
    // for the end. Between the files one more C and ACK are spent on the repeated end, and the
    // last pair takes the empty name that closes the batch.
    const std::string file = "C" + kAck + "C" + kAck + kAck;
    EXPECT_EQ(transfer.sent, file + "C" + kAck + file + "C" + kAck);
    EXPECT_EQ(transfer.files.contents["in\\a"], data);
    EXPECT_EQ(transfer.files.contents["in\\no size"], kFirst);
    // The header gives the time in octal, 01750 being 1000 seconds, but the size in decimal, which
    // cuts the 1024 bytes of the block to 1000.
    EXPECT_EQ(transfer.files.times["in\\a"], 01750);
    EXPECT_THAT(transfer.sizes, ElementsAre(1000));
    EXPECT_EQ(transfer.filesDone, 2);
  }
}

TEST(BlockReceive, AFileThatIsNotWholeIsNeitherAcknowledgedNorDone) {
  // Faults in a file announced with 256 bytes, each striking after the first block was
  // acknowledged. On the full disk block 1 fits into the 200 bytes, and block 2, which would reach
  // 256, does not.
  const struct {
    const char* what;
    std::deque<std::string> replies;
    std::function<void(MemoryFiles&)> spoil = [](MemoryFiles&) {};
  } cases[] = {
      {"early end", {Block(1, kFirst), kEot}},
      {"missing block", {Block(1, kFirst), Block(3, kSecond), kEot}},
      {"cancel", {Block(1, kFirst), Byte(CAN) + Byte(CAN), Block(2, kSecond), kEot}},
      {"full disk", {Block(1, kFirst), Block(2, kSecond), kEot}, [](MemoryFiles& files) { files.roomPerFile = 200; }},
      {"failed close", {Block(1, kFirst + kSecond), kEot}, [](MemoryFiles& files) { files.failsToClose = true; }},
  };
  for (const auto& [what, replies, spoil] : cases) {
    MemoryTransfer transfer;
    spoil(transfer.files);
    transfer.replies = replies;
    transfer.replies.push_front(NameBlock("a", "256"));
    transfer.replies.push_back(NameBlock(""));
    EXPECT_FALSE(transfer.Run(kProtocolYModem, kDownload)) << what;
    // The cancel stands where the next ACK would be: an ACK for the end would tell the sender that
    // the file had arrived.
    EXPECT_THAT(transfer.sent, StartsWith("C" + kAck + "C" + kAck + kCancel)) << what;
    EXPECT_EQ(transfer.filesDone, 0) << what;
    EXPECT_EQ(transfer.files.openFiles, 0) << what;
  }
}

// The headers give a size of 2^31 bytes, a name of 600 characters and a path that leaves the
// folder. Each header is still acknowledged, but the cancel replaces the second C, so the data are
// never asked for.
TEST(BlockReceive, TakesNoDataForAFileThatCannotBeStored) {
  for (const std::string& header :
       {NameBlock("a", "2147483648"), NameBlock(std::string(600, 'n')), NameBlock("../a")}) {
    MemoryTransfer transfer;
    transfer.replies = {header, Block(1, kFirst), kEot, NameBlock("")};
    EXPECT_FALSE(transfer.Run(kProtocolYModem, kDownload));
    EXPECT_THAT(transfer.sent, StartsWith("C" + kAck + kCancel));
    EXPECT_THAT(transfer.files.contents, IsEmpty());
  }
}

TEST(BlockReceive, AFileOfUnknownSizeFailsAt2GiB) {
  MemoryTransfer transfer;
  transfer.replies = {Block(1, kFirst), Block(2, kSecond), Block(3, kFirst), kEot};
  // Moves the position to 256 bytes below the limit as the receiver asks for the first block,
  // which spares the test 2 GiB of data. Blocks 1 and 2 then end exactly at the limit and block 3
  // would pass it. What was stored stays, but the file does not count as done.
  transfer.onSend = [&](std::string_view data) {
    if (data == "C") transfer.record.receivePosition = kLargestFile - 256;
  };
  EXPECT_FALSE(transfer.Run(kProtocolXModemCrc, kDownload));
  EXPECT_EQ(transfer.files.contents["in\\UNTITLED.000"], kFirst + kSecond);
  EXPECT_EQ(transfer.filesDone, 0);
}

TEST(BlockReceive, ZModemFallsBackOnYModem) {
  MemoryTransfer transfer;
  transfer.resumes = true;
  transfer.files.contents["in\\a"] = std::string(600, 'o');
  const std::string data = RandomBytes(1024);
  // The far side stays silent until a C directly follows an XON: the XON closes what ZModem sent,
  // and the C is YModem's first request.
  transfer.onSend = [&](std::string_view) {
    if (transfer.sent.ends_with(Byte(XON) + "C")) {
      transfer.replies = {NameBlock("a", "1024"), Block(1, data), kEot, NameBlock("")};
    }
  };
  ASSERT_TRUE(transfer.Run(kProtocolZModem, kDownload));
  EXPECT_EQ(std::ranges::count(transfer.sent, XON), 15);
  EXPECT_EQ(transfer.files.contents["in\\a"], data);
}

// ---- Sending ----

TEST(BlockSend, ChoosesTheBlockLengthByWhatIsLeft) {
  // 900 bytes left still make a long block: eight short ones would put 8 * 133 = 1064 bytes on the
  // line, against 1029 for one long. 896 bytes fit into seven short ones, 931 in all. Of 2000
  // bytes, 976 are left after the first block and go long; of 1025, one is left and goes short.
  const struct {
    int protocol;
    size_t size;
    std::vector<size_t> blocks;
  } cases[] = {
      {kProtocolXModem1K, 900, {1024}},
      {kProtocolXModem1K, 896, std::vector<size_t>(7, 128)},
      {kProtocolXModem1K, 2000, {1024, 1024}},
      {kProtocolXModem1K, 1025, {1024, 128}},
      {kProtocolXModemCrc, 1024, std::vector<size_t>(8, 128)},
  };
  for (const auto& [protocol, size, blocks] : cases) {
    MemoryTransfer transfer;
    const std::string data = RandomBytes(size);
    transfer.AddFile("a", data);
    transfer.replies.assign(blocks.size() + 1, kAck);
    transfer.input = "C";
    ASSERT_TRUE(transfer.Run(protocol, kUpload)) << size;
    std::string expected;
    // The step adds the length at the old index before moving on. The last piece may be shorter
    // than its block, and Block fills it up.
    for (size_t index = 0, position = 0; index < blocks.size(); position += blocks[index++]) {
      expected += Block(index + 1, data.substr(position, blocks[index]));
    }
    EXPECT_TRUE(transfer.sent == expected + kEot) << size;
    EXPECT_EQ(transfer.progress.back(), int64_t{size});
  }
}

TEST(BlockSend, FollowsTheReceiversAnswers) {
  const std::string crc = Block(1, kFirst), sum = Block(1, kFirst, Check::kChecksum), eots(5, EOT);
  // The receiver's request decides the check even for plain XModem: NAK gets a checksum, C a CRC,
  // and a C in answer to a block brings it again with a CRC. Of requests that piled up, the last
  // counts. An ACK behind noise is not taken for an answer. A block goes out six times, and an end
  // five times, before the sender cancels. Before the first block a single CAN is enough to
  // cancel.
  const struct {
    const char* what;
    std::deque<std::string> replies;
    std::string sent;
    bool succeeds;
  } cases[] = {
      {"checksum", {"noise" + kNak, kAck, kAck}, sum + kEot, true},
      {"late wish for a CRC", {kNak, "C", kAck, kAck}, sum + crc + kEot, true},
      {"NAK", {"C", kNak, kAck, kAck}, crc + crc + kEot, true},
      {"ACK behind noise", {"C", "?" + kAck, kNak, kAck, kAck}, crc + crc + kEot, true},
      {"requests that piled up", {"CCCCCCC", kAck, kAck}, crc + kEot, true},
      {"receiver fell back on the checksum", {"CCC" + kNak, kAck, kAck}, sum + kEot, true},
      {"fifth end", {"C", kAck, kNak, kNak, kNak, kNak, kAck}, crc + eots, true},
      {"end never taken", {"C", kAck, kNak, kNak, kNak, kNak, kNak, kAck}, crc + eots + kCancel, false},
      {"six refusals",
       {"C", kNak, kNak, kNak, kNak, kNak, kNak, kAck},
       crc + crc + crc + crc + crc + crc + kCancel,
       false},
      {"cancel at the start", {Byte(CAN), "C"}, kCancel, false},
      {"cancel", {"C", Byte(CAN) + Byte(CAN), kNak}, crc + kCancel, false},
  };
  for (const auto& [what, replies, sent, succeeds] : cases) {
    MemoryTransfer transfer;
    transfer.AddFile("a", kFirst);
    transfer.replies = replies;
    EXPECT_EQ(transfer.Run(kProtocolXModem, kUpload), succeeds) << what;
    EXPECT_EQ(transfer.sent, sent) << what;
    EXPECT_EQ(transfer.filesDone, succeeds) << what;
    EXPECT_EQ(transfer.filesSkipped, !succeeds) << what;
  }
}

TEST(BlockSend, ReportsEachBlockOnceTheNextIsOnTheLine) {
  const std::string block = Block(1, kFirst);
  MemoryTransfer transfer;
  transfer.AddFile("a", kFirst + kSecond + kFirst);
  // With 133 bytes to a block, 128 is reported at 266 bytes sent, and 256 and 384 both at 532,
  // since block 2 is refused once.
  transfer.replies = {"C", kAck, kNak, kAck, kAck, kAck};
  ASSERT_TRUE(transfer.Run(kProtocolXModemCrc, kUpload));
  EXPECT_THAT(transfer.progress, ElementsAre(0, 128, 256, 384));
  // The second block goes twice, and the last is reported before the end of the file.
  EXPECT_THAT(transfer.sentAtProgress, ElementsAre(0, 2 * block.size(), 4 * block.size(), 4 * block.size()));
}

TEST(BlockSend, ACancelDuringAReportIsNoTimeOut) {
  MemoryTransfer transfer;
  transfer.AddFile("a", kFirst + kSecond + kFirst);
  transfer.replies = {"C", kAck, kAck, kAck, kAck};
  // Lets the opening report of 0 pass and cancels at 128, when block 2 is already on the line and
  // its answer is due.
  transfer.onReport = [&](XferCallbackCode code) {
    if (code == kXferBytesDone && transfer.progress.back() > 0) transfer.abort = true;
  };
  EXPECT_FALSE(transfer.Run(kProtocolXModemCrc, kUpload));
  EXPECT_THAT(transfer.progress, ElementsAre(0, 128));
  EXPECT_THAT(transfer.sent, StartsWith(Block(1, kFirst) + Block(2, kSecond)));
  EXPECT_THAT(transfer.messages, Not(Contains("Time out waiting for acknowledgement")));
}

// A receiver that drops what follows a block would never hear a cancel that came before its answer.
TEST(BlockSend, ACancelWhileABlockIsUnansweredAwaitsTheAnswer) {
  const std::string block = Block(1, kFirst);
  const struct {
    const char* what;
    std::string cancelledAt;
    std::deque<std::string> replies;
    std::string sent;
  } cases[] = {
      {"answered block", block, {"C", kAck}, block + kCancel},
      {"unanswered block", block, {"C", kSilence}, block + kCancel},
      {"answered end", kEot, {"C", kAck, kAck}, block + kEot + kCancel},
  };
  for (const auto& [what, cancelledAt, replies, sent] : cases) {
    MemoryTransfer transfer;
    transfer.AddFile("a", kFirst);
    transfer.replies = replies;
    // Stays empty until the first cancel goes out. Zero then shows that the replies were read
    // first, while an empty value, which equals no number, would show that no cancel was sent.
    std::optional<size_t> repliesLeftAtCancel;
    transfer.onSend = [&](std::string_view data) {
      if (data == cancelledAt) transfer.abort = true;
      if (data.starts_with(kCancel) && !repliesLeftAtCancel) repliesLeftAtCancel = transfer.replies.size();
    };
    EXPECT_FALSE(transfer.Run(kProtocolXModemCrc, kUpload)) << what;
    EXPECT_EQ(transfer.sent, sent) << what;
    EXPECT_EQ(repliesLeftAtCancel, 0u) << what;
    // Not the minute that an answer may take.
    EXPECT_LT(transfer.now, 10'000u) << what;
    EXPECT_THAT(transfer.messages, Not(Contains("Time out waiting for acknowledgement"))) << what;
  }
}

// A receiver that asks with C answers each block, and so a YModem-G upload to it goes as YModem does.
TEST(BlockSend, StreamsWhenTheReceiverAsksWithG) {
  const std::string data = RandomBytes(2048);
  // With G the header and the data blocks get no ACK: the second G starts the stream, the ACK
  // belongs to the end, and the last G asks for the next header, here the empty one. With C each
  // of them is acknowledged. The bytes sent are the same in all three cases.
  const struct {
    int protocol;
    std::deque<std::string> replies;
  } cases[] = {
      {kProtocolYModem, {"G", "G", kAck, "Gprompt"}},
      {kProtocolYModemG, {"G", "G", kAck, "Gprompt"}},
      {kProtocolYModemG, {"C", kAck + "C", kAck, kAck, kAck + "C", kAck + "prompt"}},
  };
  for (const auto& [protocol, replies] : cases) {
    MemoryTransfer transfer;
    transfer.AddFile("out\\a", data);
    transfer.files.times["out\\a"] = 01750;
    transfer.replies = replies;
    ASSERT_TRUE(transfer.Run(protocol, kUpload)) << replies.front();
    EXPECT_TRUE(transfer.sent == NameBlock("a", "2048 1750 100666 3") + Block(1, data.substr(0, 1024)) +
                                     Block(2, data.substr(1024)) + kEot + NameBlock(""));
    // Each answer was taken, and what follows the last one is left.
    EXPECT_THAT(transfer.replies, IsEmpty()) << replies.front();
    EXPECT_EQ(transfer.Unread(), "prompt") << replies.front();
  }
}

// A streamed block is not sent again, so even a NAK, which elsewhere brings a repeat, ends the
// transfer with a cancel.
TEST(BlockSend, AStreamedFileFailsWhenTheReceiverComplains) {
  for (const std::string& complaint : {kNak, kCancel}) {
    for (const bool isLate : {false, true}) {
      MemoryTransfer transfer;
      transfer.AddFile("a", RandomBytes(4096));
      transfer.replies = {"G", "G", kAck, isLate ? complaint : "G"};
      transfer.onSend = [&](std::string_view data) {
        // STX and number 2: the complaint arrives with the second of four long blocks. The late
        // one takes the place of the last G instead.
        if (!isLate && data.starts_with("\x02\x02")) transfer.input = complaint;
      };
      EXPECT_FALSE(transfer.Run(kProtocolYModemG, kUpload));
      EXPECT_THAT(transfer.sent, EndsWith(kCancel));
    }
  }
}

TEST(BlockSend, PassesOverFilesThatCannotGoAndFailsAtTheEnd) {
  // 120 characters, a NUL and the 14 characters of "128 0 100666 3" make 135 bytes, more than a
  // 128-byte header holds.
  for (const std::string& bad : {std::string("missing"), std::string("huge"), std::string(120, 'n')}) {
    MemoryTransfer transfer;
    transfer.AddFile(bad, kSecond);
    transfer.files.contents.erase("missing");
    if (bad == "huge") transfer.files.claimedSize = kLargestFile + 1;
    // The claimed size is not tied to one name, so it is dropped once "huge" has been skipped;
    // otherwise it would apply to "a" as well.
    transfer.onReport = [&](XferCallbackCode code) {
      if (code == kXferFileSkipped) transfer.files.claimedSize.reset();
    };
    transfer.AddFile("a", kFirst);
    transfer.replies = {"C", kAck + "C", kAck, kAck + "C", kAck};
    EXPECT_FALSE(transfer.Run(kProtocolYModem, kUpload)) << bad;
    EXPECT_EQ(transfer.sent, NameBlock("a", "128 0 100666 3") + Block(1, kFirst) + kEot + NameBlock("")) << bad;
    EXPECT_EQ(transfer.filesSkipped, 1) << bad;
    EXPECT_EQ(transfer.filesDone, 1) << bad;
  }
}

TEST(BlockSend, CancelsWhenThereIsNothingItMaySend) {
  for (const char* name : {"folder", "../a"}) {
    MemoryTransfer transfer;
    transfer.files.folders = {"folder", ".."};
    transfer.AddFile(name, kFirst);
    transfer.replies = {"C", kAck + "C", kAck, kAck + "C", kAck};
    EXPECT_FALSE(transfer.Run(kProtocolYModem, kUpload)) << name;
    // Neither a header nor the empty name goes out, as the latter would look like a batch that
    // ended well. The replies would suffice for a whole batch, so silence is not the cause.
    EXPECT_EQ(transfer.sent, kCancel + kCancel) << name;
    EXPECT_EQ(transfer.filesSkipped, 1) << name;
  }
}

TEST(BlockSend, AFileThatCannotBeReadToItsEndIsNotEnded) {
  // The file claims 256 bytes. Shrunk, it ends after 128; otherwise reading stops at 200. Block 2
  // cannot be filled either way, and padding it would pass filler off as data of the announced
  // size.
  for (const bool hasShrunk : {false, true}) {
    MemoryTransfer transfer;
    transfer.AddFile("a", hasShrunk ? kFirst : kFirst + kSecond);
    transfer.files.claimedSize = 256;
    transfer.files.readablePerFile = 200;
    transfer.replies = {"C", kAck + "C", kAck, kAck, kAck + "C", kAck};
    EXPECT_FALSE(transfer.Run(kProtocolYModem, kUpload));
    EXPECT_THAT(transfer.sent, EndsWith(Block(1, kFirst) + kCancel));
  }
}

// From the third data block on, the far side has gone: nothing comes, and with a line that takes nothing what is sent
// stays on its way, as behind CTS that a device holds off. That costs no more time than a line that takes it all.
TEST(BlockSend, GivesUpOnALineThatTakesNothingNoLaterThanOnADeadOne) {
  for (const int protocol : {kProtocolXModem1K, kProtocolYModem, kProtocolYModemG}) {
    uint32_t seconds[2] = {};
    for (const bool takesNothing : {false, true}) {
      const bool isStreamed = protocol == kProtocolYModemG;
      MemoryTransfer transfer;
      transfer.AddFile("a", RandomBytes(100 * kLongBlock));
      transfer.replies = {isStreamed ? "G" : "C"};
      int blocks = 0;
      std::optional<uint32_t> wentWrongAt;
      // Plays the receiver. SOH with number 0 is the YModem header; XModem has none and starts
      // from the C in `replies`. The first two long blocks are answered, or passed in silence when
      // streamed. At the third the time is noted and the receiver falls silent for good.
      transfer.onSend = [&](std::string_view data) {
        if (wentWrongAt) return;
        if (data.starts_with(Byte(SOH) + '\0')) transfer.input = isStreamed ? "G" : kAck + "C";
        if (!data.starts_with(Byte(STX))) return;
        if (++blocks < 3) {
          transfer.input = isStreamed ? "" : kAck;
          return;
        }
        wentWrongAt = transfer.now;
        transfer.replies.clear();
        transfer.takesNothing = takesNothing;
      };
      EXPECT_FALSE(transfer.Run(protocol, kUpload)) << protocol;
      EXPECT_EQ(transfer.filesDone, 0) << protocol;
      EXPECT_THAT(transfer.messages, Contains(takesNothing ? "Time out waiting for the line to take data"
                                              : isStreamed ? "No acknowledgment for last sector"
                                                           : "Retry count exceeded"))
          << protocol;
      ASSERT_TRUE(wentWrongAt) << protocol;
      seconds[takesNothing] = (transfer.now - *wentWrongAt) / 1000;
    }
    EXPECT_LE(seconds[true], seconds[false]) << protocol;
  }
}

// ---- All six protocols ----

TEST(DeadLine, EveryProtocolGivesUpInItsOwnTime) {
  // Nothing arrives in any of these runs, so an upload waits in vain for its first request. The
  // 200 seconds of a ZModem download are 150 of its own and then the 50 of YModem, on which it
  // falls back.
  const struct {
    int protocol;
    TransferDirection direction;
    uint32_t seconds;
  } cases[] = {
      {kProtocolXModem, kDownload, 5 * 13},   {kProtocolXModemCrc, kDownload, 5 * 13},
      {kProtocolXModem1K, kDownload, 5 * 13}, {kProtocolYModem, kDownload, 5 * 10},
      {kProtocolYModemG, kDownload, 5 * 10},  {kProtocolZModem, kDownload, 15 * 10 + 5 * 10},
      {kProtocolXModem, kUpload, 7 * 60},     {kProtocolXModemCrc, kUpload, 7 * 60},
      {kProtocolXModem1K, kUpload, 7 * 60},   {kProtocolYModem, kUpload, 80},
      {kProtocolYModemG, kUpload, 80},        {kProtocolZModem, kUpload, 60},
  };
  for (const auto& [protocol, direction, seconds] : cases) {
    MemoryTransfer transfer;
    transfer.AddFile("a", kFirst);
    EXPECT_FALSE(transfer.Run(protocol, direction)) << protocol;
    EXPECT_EQ(transfer.now / 1000, seconds) << protocol;
    EXPECT_THAT(transfer.sent, EndsWith(kCancel)) << protocol;
  }
}

}  // namespace
