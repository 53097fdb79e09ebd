/*
 * Runs the Kermit engine against a scripted partner and checks the exact packets, stored files,
 * reports and times that result. The partner speaks through one queue of replies: a download finds
 * its script there from the start, while an upload usually gains one answer for each packet sent.
 * Hooks on sending, arrival and reports change the line during the run, which places a cancel or a
 * fault at a chosen moment, so they are set beforehand. What the partner heard in all is asked for
 * last, since asking may itself send a cancel.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "platform/format.h"
#include "transfer/kermit_wire.h"
#include "transfer/memory_transfer.h"

namespace {

using testing::Contains;
using testing::ElementsAre;

// Kermit's opening fields in order: longest packet, timeout, padding count, padding character, end
// of line and prefix. Numbers travel as a character 32 higher, so '~' (126) allows a length of 94
// and '*' (42) asks for 10 seconds.
constexpr char kParameters[] = "~* @-#";

std::string Ack(int number, std::string_view data = {}) { return Packet('Y', number, data); }

std::string Repeated(const std::string& text, int count) {
  std::string all;
  while (count-- > 0) all += text;
  return all;
}

// A line in memory with a Kermit partner at its far end. Receive overwrites `replies` and
// SendFiles overwrites `onSend`, so a test that needs its own version of these calls Run directly.
struct Kermit : MemoryTransfer {
  bool Receive(std::deque<std::string> script) {
    replies = std::move(script);
    return Run(kProtocolKermit, kDownload);
  }

  // When the answers have run out, the partner acknowledges what it is sent.
  bool SendFiles(std::deque<std::string> answers = {}) {
    // Refers to `answers`, which lives until SendFiles returns. `onPacket` runs before the answer
    // is queued, so whatever it queues is read first.
    onSend = [&](std::string_view packet) {
      // Padding may stand before the mark, so positions count from it: length at +1, number at +2,
      // type at +3. The number is the character less 32, so '#' means 3.
      const size_t mark = packet.find('\1');
      packets.emplace_back(packet);
      if (onPacket) onPacket(packet);
      // Without a script, the ACK repeats the packet's number and adds parameters for the opening
      // packet. An empty string in the script stands for silence and uses up a turn.
      replies.push_back(answers.empty() ? Ack(packet[mark + 2] - ' ', packet[mark + 3] == 'S' ? kParameters : "")
                                        : answers.front());
      if (!answers.empty()) answers.pop_front();
    };
    return Run(kProtocolKermit, kUpload);
  }

  // What the partner has heard once the transfer thread has cancelled what it must.
  std::string Heard() {
    // The hook has to go first: after SendFiles it refers to answers that no longer exist, and a
    // cancel is no packet to be answered.
    onSend = nullptr;
    if (xfMustCancel(record)) CancelTransfer(record);
    return sent;
  }

  std::vector<std::string> packets;
  std::function<void(std::string_view)> onPacket;  // as it goes out
};

// The host cancels once the engine has read what came with the reply that it makes arrive.
void CancelWhenArrived(Kermit& line, std::string reply, std::string rest = {}) {
  // Compares the whole input, so the cancel comes when exactly `reply` is there. An empty `reply`
  // matches a read that found nothing. `rest` goes to the front of the queue and is the next thing
  // to arrive, after the cancel.
  line.onArrival = [&line, reply = std::move(reply), rest = std::move(rest)] {
    if (line.input != reply) return;
    line.abort = true;
    if (!rest.empty()) line.replies.push_front(rest);
  };
}

const std::string kCancel = std::string(10, '\x18') + std::string(10, '\b');

// The type is the third character after the mark, so a mark with fewer behind it ends the count.
// Data carry control characters in prefixed form, so a mark does begin a packet.
int CountErrorPackets(std::string_view line) {
  int count = 0;
  for (size_t mark = line.find('\1'); mark != std::string_view::npos && mark + 3 < line.size();
       mark = line.find('\1', mark + 1)) {
    count += line[mark + 3] == 'E';
  }
  return count;
}

// Numbers run on through the batch: 0 for the opening, 1 for the first header, and 2 for its first
// data.
const std::string kInit = Packet('S', 0, kParameters);
const std::string kHeader = Packet('F', 1, "a");

TEST(KermitSend, BatchWithAnEmptyFile) {
  Kermit line;
  line.AddFile("in\\a#1", "\r\nA#\xA3\xFF");
  line.AddFile("in\\b", "");
  EXPECT_TRUE(line.SendFiles());
  // The opening packet stands here as raw bytes, which pins down the wire format. ')' is 41, less
  // 32 gives length 9: number, type, six parameters and check. The characters from ')' to '#' add
  // up to 500; its bits 6 and 7 add 3, the low six bits of 503 are 55, and 55 + 32 is 'W'. In the
  // data \xA3 is '#' with the high bit set and is prefixed too. The empty file goes without a data
  // packet.
  EXPECT_THAT(line.packets, ElementsAre("\1) S~* @-#W\r", Packet('F', 1, "a##1"), Packet('D', 2, "#M#JA###\xA3#\xBF"),
                                        Packet('Z', 3), Packet('F', 4, "b"), Packet('Z', 5), Packet('B', 6)));
  EXPECT_EQ(line.filesDone, 2);
  EXPECT_EQ(line.files.openFiles, 0);
}

TEST(KermitSend, ProgressCountsTheBytesOfTheFile) {
  Kermit line;
  // A packet is full at 86 characters, but a prefixed pair is not split, so 85 x and "#@" make 87.
  // The reports count bytes of the file: 86, then 43 NULs in 86 characters give 129, and the last
  // 6 give 135.
  line.AddFile("a", std::string(85, 'x') + std::string(50, '\0'));
  EXPECT_TRUE(line.SendFiles());
  EXPECT_EQ(line.packets[2], Packet('D', 2, std::string(85, 'x') + "#@"));
  EXPECT_THAT(line.progress, ElementsAre(0, 86, 129, 135));
  // Each packet's count comes once the packet is on the line, and not while the line waits for it.
  std::vector<size_t> sentWith;
  // Entry n counts the bytes up to and including packet n. The report of 0 thus comes after the
  // opening packet and before the file's header.
  for (size_t sent = 0; const std::string& packet : line.packets) sentWith.push_back(sent += packet.size());
  EXPECT_THAT(line.sentAtProgress, ElementsAre(sentWith[0], sentWith[2], sentWith[3], sentWith[4]));
}

TEST(KermitSend, FollowsThePartnersParameters) {
  // The first character sets the longest packet, and the data stop 8 short of it. Without one, 80
  // gives 72 characters; '4' is 52 - 32 = 20 and gives 12; \xFF is out of range and gives 86, as
  // 94 does. In the last case '"' and 'B' ask for two padding bytes of value 2. The '!' is the
  // partner's own prefix, and what goes to it keeps '#'.
  const std::pair<std::string, std::string> cases[] = {
      {"", Packet('D', 2, "##" + std::string(70, 'x'))},
      {"4", Packet('D', 2, "##" + std::string(10, 'x'))},
      {"\xFF", Packet('D', 2, "##" + std::string(84, 'x'))},
      {"4*\"B !", "\2\2" + Packet('D', 2, "##" + std::string(10, 'x'), '\n')}};
  for (const auto& [parameters, firstData] : cases) {
    Kermit line;
    line.AddFile("a", "#" + std::string(100, 'x'));
    line.SendFiles({Ack(0, parameters), Ack(1)});
    EXPECT_EQ(line.packets.at(2), firstData) << parameters;
  }
}

TEST(KermitSend, RepeatsAPacketUntilItOrTheNextIsAskedFor) {
  Kermit line;
  line.AddFile("a", "x");
  // Index 4 of an empty ACK is its check character, so type and number are right and the sum is
  // wrong.
  std::string damaged = Ack(2);
  damaged[4] ^= 1;
  // NAK 3 says that packet 2 has arrived, and so it releases the sender. The opening is the
  // exception: NAK 1, which brings no parameters, makes it go again. Packet 2 goes five times,
  // because NAK 2, the old ACK 1, the damaged ACK and the silence each cost a repeat.
  EXPECT_TRUE(line.SendFiles({Packet('N', 1), Ack(0), Ack(1), Packet('N', 2), Ack(1), damaged, "", Packet('N', 3)}));
  EXPECT_EQ(line.sent, kInit + kInit + kHeader + Repeated(Packet('D', 2, "x"), 5) + Packet('Z', 3) + Packet('B', 4));
}

// Refusing the batch leaves the names still queued without their turn, which fails the transfer.
TEST(KermitSend, ReceiverMayRefuseTheFileOrTheBatch) {
  const std::string first = std::string(200, 'x');
  // An ACK may carry X to refuse the file or Z to refuse the batch. The sender then puts "D" into
  // its end packet, which tells the receiver to discard the file. After Z the break follows at
  // once; with a single file no name is left over, so the run succeeds with no file done.
  const struct {
    std::string refusal;
    int files;
    std::vector<std::string> packets;
    int filesDone;
    bool succeeds;
  } cases[] = {
      {"X",
       2,
       {kInit, kHeader, Packet('D', 2, first.substr(0, 86)), Packet('Z', 3, "D"), Packet('F', 4, "b"),
        Packet('D', 5, "y"), Packet('Z', 6), Packet('B', 7)},
       1,
       true},
      {"Z", 2, {kInit, kHeader, Packet('D', 2, first.substr(0, 86)), Packet('Z', 3, "D"), Packet('B', 4)}, 0, false},
      {"Z", 1, {kInit, kHeader, Packet('D', 2, first.substr(0, 86)), Packet('Z', 3, "D"), Packet('B', 4)}, 0, true}};
  for (const auto& [refusal, files, packets, filesDone, succeeds] : cases) {
    Kermit line;
    line.AddFile("a", first);
    if (files > 1) line.AddFile("b", "y");
    EXPECT_EQ(line.SendFiles({Ack(0, kParameters), Ack(1), Ack(2, refusal)}), succeeds) << refusal;
    EXPECT_EQ(line.packets, packets) << refusal;
    EXPECT_EQ(line.filesSkipped, 1) << refusal;
    EXPECT_EQ(line.filesDone, filesDone) << refusal;
    EXPECT_EQ(line.files.openFiles, 0);
  }
}

TEST(KermitSend, GivesUpAfterElevenTries) {
  Kermit line;
  line.AddFile("a", "x");
  // One answer for the opening and eleven silences for the header. The error packet carries the
  // number of the header that was never answered.
  std::deque<std::string> answers(12);
  answers.front() = Ack(0);
  EXPECT_FALSE(line.SendFiles(answers));
  EXPECT_EQ(line.sent, kInit + Repeated(kHeader, 11) + Packet('E', 1, "Too many retries"));
  EXPECT_EQ(line.filesSkipped, 1);
}

TEST(KermitSend, FileThatCannotBeSentFailsTheTransfer) {
  // In turn: a file that is gone, one that fails after 200 of 1000 bytes, a name too long, and a
  // cancel at the third report. 92 characters with number, type and check make a length of 95,
  // above the limit of 94.
  const std::function<void(Kermit&)> faults[] = {
      [](Kermit& line) { line.files.contents.clear(); }, [](Kermit& line) { line.files.readablePerFile = 200; },
      [](Kermit& line) { line.files.contents[line.queue.front() = std::string(92, 'n')]; },
      [](Kermit& line) { line.onReport = [&](int) { line.abort = line.progress.size() > 2; }; }};
  for (const auto& fault : faults) {
    Kermit line;
    line.AddFile("a", std::string(1000, 'x'));
    fault(line);
    EXPECT_FALSE(line.SendFiles());
    EXPECT_EQ(line.filesDone, 0);
    EXPECT_EQ(line.files.openFiles, 0);
    // An end packet would tell the partner that the file is complete.
    EXPECT_NE(line.packets.back()[3], 'Z');
  }
}

TEST(KermitReceive, DecodesWithThePartnersPrefix) {
  Kermit line;
  // The partner announced '!' as its prefix, so '#' is an ordinary character: !M is CR, #M stays,
  // !! is '!', !& is '&', and ! with \xBF is \xFF. Ten characters thus give the six bytes
  // reported. The receiver's own parameters still name '#'.
  EXPECT_TRUE(line.Receive({Packet('S', 0, "~* @-!"), Packet('F', 1, "a!!#"), Packet('D', 2, "!M#M!!!&!\xBF"),
                            Packet('Z', 3), Packet('B', 4) + "prompt>"}));
  EXPECT_EQ(line.files.contents["in\\a!#"], "\r#M!&\xFF");
  EXPECT_EQ(line.sent, Ack(0, kParameters) + Ack(1) + Ack(2) + Ack(3) + Ack(4));
  EXPECT_THAT(line.progress, ElementsAre(6));
  EXPECT_THAT(line.sentAtProgress, ElementsAre((Ack(0, kParameters) + Ack(1) + Ack(2)).size()));
  EXPECT_EQ(line.Unread(), "prompt>");
}

TEST(KermitReceive, RepeatedPacketsAreAcknowledgedAndNotStored) {
  Kermit line;
  const std::string data = Packet('D', 2, "XZ data");
  // A repeat means that the ACK may have been lost, so it gets the same answer again, parameters
  // included. The second end must not count as a second file.
  EXPECT_TRUE(
      line.Receive({kInit, kInit, kHeader, kHeader, data, data, Packet('Z', 3), Packet('Z', 3), Packet('B', 4)}));
  EXPECT_EQ(line.files.contents["in\\a"], "XZ data");
  EXPECT_EQ(line.sent, Repeated(Ack(0, kParameters), 2) + Ack(1) + Ack(1) + Ack(2) + Ack(2) + Ack(3) + Ack(3) + Ack(4));
  EXPECT_EQ(line.filesDone, 1);
}

TEST(KermitReceive, DamagedPacketCostsOneTry) {
  const std::string text(91, 'x');
  const std::string good = Packet('D', 2, text);
  // A lost mark; lengths of 11, 1 and an impossible value; a changed data character; and a mark
  // amid the data, which looks like the start of another packet. The text of 91 characters brings
  // the intact packet to the full length of 94.
  const std::pair<size_t, char> damages[] = {{0, 'x'}, {1, '+'}, {1, '!'}, {1, '\xFF'}, {9, 'y'}, {60, '\1'}};
  for (const auto& [index, byte] : damages) {
    Kermit line;
    std::string damaged = good;
    damaged[index] = byte;
    line.onSend = [&](std::string_view answer) {
      if (answer[3] == 'N') line.replies = {good, Packet('Z', 3), Packet('B', 4)};
    };
    EXPECT_TRUE(line.Receive({kInit, kHeader, damaged})) << index;
    EXPECT_EQ(line.files.contents["in\\a"], text);
    EXPECT_EQ(line.sent, Ack(0, kParameters) + Ack(1) + Packet('N', 2) + Ack(2) + Ack(3) + Ack(4)) << index;
  }
}

TEST(KermitReceive, NameThatLeavesTheFolderIsRefused) {
  // The parent folder, a drive, the root, a Windows device, a name with a NUL in it ("#@" decodes
  // to one) and a name that ends in a prefix with nothing behind it.
  for (const char* name : {"../a", "C:a", "\\a", "COM1", "a#@b", "a#"}) {
    Kermit line;
    EXPECT_FALSE(line.Receive({kInit, Packet('F', 1, name), Packet('Z', 2), Packet('B', 3)})) << name;
    EXPECT_TRUE(line.files.contents.empty());
    EXPECT_TRUE(line.record.hasError);
    EXPECT_THAT(line.messages, Contains("Security Violation"));
  }
}

TEST(KermitReceive, NameMayNameASubFolder) {
  Kermit line;
  line.files.folders.insert("in\\sub");
  EXPECT_TRUE(line.Receive({kInit, Packet('F', 1, "sub/a"), Packet('D', 2, "x"), Packet('Z', 3), Packet('B', 4)}));
  EXPECT_EQ(line.files.contents["in\\sub/a"], "x");
  EXPECT_FALSE(line.record.hasError);
}

TEST(KermitReceive, NamelessFileWhenEveryMadeUpNameIsTakenEmptiesNone) {
  Kermit line;
  // Takes the names from UNTITLED.000 to UNTITLED.999. With none left, the transfer has to fail
  // instead of writing over one.
  for (int number = 0; number < 1000; ++number) line.files.contents[Format("in\\UNTITLED.%03d", number)] = "kept";
  const auto before = line.files.contents;
  EXPECT_FALSE(line.Receive({kInit, Packet('F', 1), Packet('D', 2, "new"), Packet('Z', 3), Packet('B', 4)}));
  EXPECT_EQ(line.files.contents, before);
  EXPECT_EQ(line.filesDone, 0);
}

TEST(KermitReceive, FileThatIsNotWholeIsNotDone) {
  // The last three edit the script by position: the partner discards the file, skips number 2, or
  // falls silent after the data.
  const std::function<void(Kermit&)> faults[] = {[](Kermit& line) { line.files.refusesToCreate = true; },
                                                 [](Kermit& line) { line.files.roomPerFile = 2; },
                                                 [](Kermit& line) { line.files.failsToClose = true; },
                                                 [](Kermit& line) { line.replies[3] = Packet('Z', 3, "D"); },
                                                 [](Kermit& line) { line.replies[2] = Packet('D', 3, "abc"); },
                                                 [](Kermit& line) { line.replies.resize(3); }};
  for (const auto& fault : faults) {
    Kermit line;
    // Stands before the fault, which may edit it. Receive would put a fresh script in its place,
    // hence the direct call of Run.
    line.replies = {kInit, kHeader, Packet('D', 2, "abc"), Packet('Z', 3), Packet('B', 4)};
    fault(line);
    EXPECT_FALSE(line.Run(kProtocolKermit, kDownload));
    EXPECT_EQ(line.filesDone, 0);
    EXPECT_EQ(line.files.openFiles, 0);
  }
}

// The error packet answers the partner's packet, if it owes one, and carries the number that the partner is on.
TEST(Kermit, SideThatEndsTheTransferTellsThePartnerWhy) {
  // In an upload, packets 2 and 3 carry the first data, and the reports are 0, 86 and 172, so a
  // cancel at the third report finds packet 3 on the line. Once that is answered, the error
  // carries 4; if the partner stays silent or asks for it again, the error takes number 3 itself.
  const struct {
    const char* name;
    TransferDirection direction;
    std::function<void(Kermit&)> fault;
    std::string heardLast;  // nothing: the partner ended it
  } cases[] = {
      {"cancel while sending", kUpload,
       [](Kermit& line) { line.onReport = [&](int) { line.abort = line.progress.size() > 2; }; },
       Packet('E', 4, "Cancelled") + kCancel},
      {"cancel between packets", kUpload,
       [](Kermit& line) {
         line.onReport = [&](int code) {
           line.abort = line.abort || (code == kXferStatusText && line.progress.size() > 1);
         };
       },
       Packet('E', 3, "Cancelled") + kCancel},
      {"unreadable file", kUpload, [](Kermit& line) { line.files.readablePerFile = 100; },
       Packet('E', 3, "Cannot read file")},
      {"cancel with the packet unanswered", kUpload,
       [](Kermit& line) {
         line.replies = {Ack(0, kParameters), Ack(1), Ack(2), ""};
         line.onReport = [&](int) { line.abort = line.progress.size() > 2; };
       },
       Packet('E', 3, "Cancelled") + kCancel},
      {"cancel with the packet still on its way", kUpload,
       [](Kermit& line) {
         line.replies = {Ack(0, kParameters), Ack(1), Ack(2), ""};
         line.onReport = [&](int) {
           line.abort = line.progress.size() > 2;
           if (line.abort) line.unsent = 10;
         };
       },
       Packet('E', 4, "Cancelled") + kCancel},
      {"cancel with the answer read whole", kUpload, [](Kermit& line) { CancelWhenArrived(line, Ack(2)); },
       Packet('D', 2, std::string(86, 'x')) + Packet('E', 3, "Cancelled") + kCancel},
      {"cancel with the answer read in part", kUpload,
       [](Kermit& line) {
         // The cut falls behind the number and before the type. The cancel comes between the
         // pieces, yet the rest is still read, so the error carries 3.
         line.replies = {Ack(0, kParameters), Ack(1), Ack(2).substr(0, 3)};
         CancelWhenArrived(line, Ack(2).substr(0, 3), Ack(2).substr(3));
       },
       Packet('D', 2, std::string(86, 'x')) + Packet('E', 3, "Cancelled") + kCancel},
      {"cancel with the answer still to come", kUpload,
       [](Kermit& line) {
         line.replies = {Ack(0, kParameters), Ack(1), ""};
         line.onPacket = [&](std::string_view packet) { line.abort = line.abort || packet[3] == 'D'; };
         line.onArrival = [&] {
           if (line.input.empty()) line.replies.push_front(Ack(2));
         };
       },
       Packet('D', 2, std::string(86, 'x')) + Packet('E', 3, "Cancelled") + kCancel},
      {"cancel, and again while the answer is awaited", kUpload,
       [](Kermit& line) {
         line.replies = {Ack(0, kParameters), Ack(1), ""};
         line.onPacket = [&](std::string_view packet) { line.abort = line.abort || packet[3] == 'D'; };
         // Cancels a second time as a read comes back empty. That must not cut short the wait for
         // the ACK, which arrives next.
         CancelWhenArrived(line, "", Ack(2));
       },
       Packet('D', 2, std::string(86, 'x')) + Packet('E', 3, "Cancelled") + kCancel},
      {"cancel while the packet is asked for again", kUpload,
       [](Kermit& line) {
         line.replies = {Ack(0, kParameters), Ack(1), Ack(2), Packet('N', 3)};
         line.onReport = [&](int) { line.abort = line.progress.size() > 2; };
       },
       Packet('E', 3, "Cancelled") + kCancel},
      {"failure that a cancel follows at once", kDownload,
       [](Kermit& line) {
         line.files.refusesToCreate = true;
         line.onSend = [&](std::string_view packet) {
           if (packet[3] != 'E') return;
           line.unsent = packet.size();
           line.abort = true;
         };
       },
       Packet('E', 1, "Cannot create file") + kCancel},
      {"partner too short of room for the reason", kUpload, [](Kermit& line) { line.replies = {Ack(0, "\"")}; },
       Packet('E', 1)},
      {"unexpected answer", kUpload,
       [](Kermit& line) {
         line.replies = {Ack(0, kParameters), Packet('D', 1)};
       },
       Packet('E', 1, "Unexpected packet")},
      {"asked again too often", kUpload,
       [](Kermit& line) {
         line.replies = {Ack(0, kParameters), Ack(1)};
         // Eleven tries are allowed: the first, and one after each of ten refusals. The eleventh
         // refusal ends the transfer.
         line.replies.insert(line.replies.end(), 11, Packet('N', 2));
       },
       Packet('E', 2, "Too many retries")},
      {"partner's error", kUpload,
       [](Kermit& line) {
         line.replies = {Ack(0, kParameters), Packet('E', 1, "No room")};
       },
       ""},
      {"cancel with the data read in part", kDownload,
       [](Kermit& line) {
         const std::string data = Packet('D', 2, "abc");
         line.replies[2] = data.substr(0, 4);
         line.replies.insert(line.replies.begin() + 3, data.substr(4));
         CancelWhenArrived(line, data.substr(0, 4));
       },
       Ack(1) + Packet('E', 2, "Cancelled") + kCancel},
      {"packet out of turn", kDownload, [](Kermit& line) { line.replies[2] = Packet('D', 5, "abc"); },
       Packet('E', 5, "Unexpected packet")},
      {"cancel while receiving", kDownload,
       [](Kermit& line) { line.onReport = [&](int code) { line.abort = line.abort || code == kXferBytesDone; }; },
       Packet('E', 3, "Cancelled") + kCancel},
      {"refused name", kDownload, [](Kermit& line) { line.replies[1] = Packet('F', 1, "../a"); },
       Packet('E', 1, "File name refused") + kCancel},
      {"file not created", kDownload, [](Kermit& line) { line.files.refusesToCreate = true; },
       Packet('E', 1, "Cannot create file")},
      {"file not written", kDownload, [](Kermit& line) { line.files.roomPerFile = 2; },
       Packet('E', 2, "Cannot write file")},
      {"silence", kDownload, [](Kermit& line) { line.replies.resize(2); },
       Packet('N', 2) + Packet('E', 2, "Too many retries")},
      {"partner's error", kDownload, [](Kermit& line) { line.replies[2] = Packet('E', 2, "Stopped"); }, ""},
  };
  for (const auto& [name, direction, fault, heardLast] : cases) {
    Kermit line;
    if (direction == kUpload) {
      line.AddFile("a", std::string(300, 'x'));
    } else {
      line.replies = {kInit, kHeader, Packet('D', 2, "abc"), Packet('D', 3, "def"), Packet('Z', 4), Packet('B', 5)};
    }
    fault(line);
    // In an upload, the replies that a fault left become answers, handed out one per packet; left
    // in the queue, they would be there before the packets they answer. With none set, the partner
    // acknowledges everything.
    EXPECT_FALSE(direction == kUpload ? line.SendFiles(std::exchange(line.replies, {}))
                                      : line.Run(kProtocolKermit, kDownload))
        << name;
    const std::string heard = line.Heard();
    // An empty `heardLast` matches any ending, so in those cases the count below does the
    // checking: the partner's error is not answered with another.
    EXPECT_TRUE(heard.ends_with(heardLast)) << name << ": " << heard;
    EXPECT_EQ(CountErrorPackets(heard), heardLast.empty() ? 0 : 1) << name;
  }
}

// Once the break is acknowledged the partner has finished: the cancel is too late, and the batch is complete.
TEST(Kermit, CancelAsTheLastAnswerGoesOutIsTooLate) {
  const std::string batch = kInit + kHeader + Packet('D', 2, "abc") + Packet('Z', 3);
  const struct {
    const char* name;
    TransferDirection direction;
    std::function<void(Kermit&)> cancel;
  } cases[] = {
      {"receiver", kDownload,
       [](Kermit& line) { line.onSend = [&](std::string_view answer) { line.abort = answer == Ack(4); }; }},
      {"sender, the answer read whole", kUpload, [](Kermit& line) { CancelWhenArrived(line, Ack(4)); }},
      {"sender, the answer read in part", kUpload,
       [](Kermit& line) {
         // The first piece holds just the mark and the length. The engine must read on after the
         // cancel to learn that the break was acknowledged.
         line.replies = {Ack(0, kParameters), Ack(1), Ack(2), Ack(3), Ack(4).substr(0, 2)};
         CancelWhenArrived(line, Ack(4).substr(0, 2), Ack(4).substr(2));
       }},
      {"sender, the answer still to come", kUpload,
       [](Kermit& line) {
         line.replies = {Ack(0, kParameters), Ack(1), Ack(2), Ack(3), ""};
         line.onPacket = [&](std::string_view packet) { line.abort = line.abort || packet[3] == 'B'; };
         CancelWhenArrived(line, "", Ack(4));
       }},
  };
  for (const auto& [name, direction, cancel] : cases) {
    Kermit line;
    line.AddFile("a", "abc");
    if (direction == kDownload) line.replies = {kInit, kHeader, Packet('D', 2, "abc"), Packet('Z', 3), Packet('B', 4)};
    cancel(line);
    EXPECT_TRUE(direction == kUpload ? line.SendFiles(std::exchange(line.replies, {}))
                                     : line.Run(kProtocolKermit, kDownload))
        << name;
    // Shows that the cancel did happen; otherwise a plain transfer would pass as well.
    EXPECT_TRUE(line.abort) << name;
    const std::string heard = line.Heard();
    EXPECT_EQ(heard,
              direction == kUpload ? batch + Packet('B', 4) : Ack(0, kParameters) + Ack(1) + Ack(2) + Ack(3) + Ack(4))
        << name;
    EXPECT_EQ(line.filesDone, 1) << name;
  }
}

// What the far side sends after the cancel, against the time that it takes for the transfer to end: the wait for its
// answer lasts a second whatever comes, and the cancel then drops what arrives until the line has been quiet for two
// seconds, or for ten seconds in all.
TEST(Kermit, CancelEndsInItsTimeWhateverTheLineCarries) {
  constexpr uint32_t kAnswerWait = 1000, kQuiet = 2000, kLongestDrop = 10'000;
  // Of the line in memory: a read that finds nothing lasts this long.
  constexpr uint32_t kStep = 100;
  // Each piece of what arrives is followed by up to `longestGap` of silence.
  const auto line = [](unsigned seed, std::string_view bytes, int longestGap) {
    // A fixed seed repeats the same line on each run, since the standard lays down the output of
    // mt19937.
    std::mt19937 random(seed);
    std::deque<std::string> replies;
    // Seed 0 is the steady trickle: one byte, then nine empty reads of 100 ms, so the two quiet
    // seconds that would end the drop never come. 300 pieces hold about 270 seconds of silence,
    // far more than the ten allowed.
    for (int piece = 0; piece < 300; ++piece) {
      replies.emplace_back(1, seed == 0 ? bytes.front() : bytes[random() % bytes.size()]);
      replies.insert(replies.end(), seed == 0 ? longestGap : random() % (longestGap + 1), "");
    }
    return replies;
  };
  // Marks, lengths and what may follow them, as noise makes of packets.
  const std::string noise = "\1\1\1\r\n\xff #)6?Y~" + Ack(3) + Packet('D', 3, "abc");
  struct Case {
    std::string name;
    std::deque<std::string> afterCancel;
    uint32_t drop;  // the longest that the cancel may then take
  };
  std::vector<Case> cases = {
      {"silence", {}, kQuiet},
      {"a stray byte, then silence", {"\n"}, kQuiet},
      {"garbage that trickles", line(0, "x", 9), kLongestDrop},
  };
  for (unsigned seed = 1; seed <= 20; ++seed)
    cases.push_back({Format("a noisy line %u", seed), line(seed, noise, 9), kLongestDrop});
  for (const TransferDirection direction : {kUpload, kDownload}) {
    for (const auto& [name, afterCancel, drop] : cases) {
      Kermit line;
      line.AddFile("a", std::string(300, 'x'));
      uint32_t cancelledAt = 0;
      // When the partner owes the answer to the first data packet, and sends this instead.
      const auto cancel = [&] {
        cancelledAt = line.now;
        line.abort = true;
        line.replies = afterCancel;
      };
      bool succeeded = false;
      if (direction == kUpload) {
        line.onPacket = [&](std::string_view packet) {
          if (packet[3] == 'D') cancel();
        };
        // The third answer is silence, and it lands behind `afterCancel`, which the hook has
        // queued by then.
        succeeded = line.SendFiles({Ack(0, kParameters), Ack(1), ""});
      } else {
        line.onSend = [&](std::string_view answer) {
          if (answer == Ack(2)) cancel();
        };
        succeeded = line.Receive({kInit, kHeader, Packet('D', 2, "abc")});
      }
      EXPECT_FALSE(succeeded) << name;
      // Splits the time: up to here the engine waited for the answer, and from here Heard drops
      // what arrives. Each part may overrun by one read that began within the limit.
      const uint32_t engineEnded = line.now;
      EXPECT_LE(engineEnded - cancelledAt, kAnswerWait + kStep) << name << ", " << direction;
      line.Heard();
      EXPECT_LE(line.now - engineEnded, drop + kStep) << name << ", " << direction;
    }
  }
}

TEST(KermitReceive, ErrorPacketIsShown) {
  Kermit line;
  // The % sequence must come through as text: used as a format, it would ask for an argument that
  // is not there.
  EXPECT_FALSE(line.Receive({kInit, kHeader, Packet('E', 2, "Disk 100%s full")}));
  EXPECT_EQ(line.messages.back(), "Aborting:\nDisk 100%s full\n");
}

// Once the first data packet has gone the partner has gone. With a line that takes nothing, all that is sent from then
// on stays on its way, as behind CTS that a device holds off: that costs no more time than a line that takes it all.
TEST(KermitSend, GivesUpOnALineThatTakesNothingNoLaterThanOnADeadOne) {
  uint32_t seconds[2] = {};
  for (const bool takesNothing : {false, true}) {
    Kermit line;
    line.AddFile("a", std::string(10'000, 'x'));
    line.replies = {Ack(0, kParameters), Ack(1)};
    std::optional<uint32_t> wentWrongAt;
    // Two answers are queued at the opening and one at the header, so the queue is first empty
    // when the first data packet goes. SendFiles would not do, as its partner never stops
    // acknowledging.
    line.onSend = [&](std::string_view) {
      if (wentWrongAt || !line.replies.empty()) return;
      wentWrongAt = line.now;
      line.takesNothing = takesNothing;
    };
    EXPECT_FALSE(line.Run(kProtocolKermit, kUpload));
    CancelTransfer(line.record);
    ASSERT_TRUE(wentWrongAt);
    seconds[takesNothing] = (line.now - *wentWrongAt) / 1000;
  }
  EXPECT_LE(seconds[true], seconds[false]);
}

}  // namespace
