// ZModem against a far side that follows a script.

// Windows' headers, which every test sees, keep a macro of this name from their 16-bit days.
#undef GetFreeSpace
#include "transfer/xyzmodem/zmodem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>

#include "rig/test_files.h"
#include "transfer/memory_transfer.h"
#include "transfer/xyzmodem_wire.h"

using namespace std::string_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

namespace {

using Replies = std::deque<std::string>;

class ZModemSession {
 public:
  // The script is followed by the far side's goodbye.
  bool Receive(Replies replies, const ZModemOptions& options = {}) {
    transfer.replies = std::move(replies);
    transfer.replies.insert(transfer.replies.end(), {HexHeader(ZFIN), "OOprompt"});
    transfer.record.direction = kDownload;
    return CZModem(transfer.record, options).ZModemReceive(kProtocolZModem) == 0 && !transfer.record.hasError;
  }

  bool Send(Replies replies, int protocol = kProtocolZModem, const ZModemOptions& options = {}) {
    transfer.replies = std::move(replies);
    transfer.replies.push_back(HexHeader(ZFIN) + "prompt");
    transfer.record.direction = kUpload;
    return CZModem(transfer.record, options).ZModemSend(protocol) == 0;
  }

  std::string Sent() const { return FrameReader(transfer.sent).words; }
  std::string& File(const std::string& name = "a") { return transfer.files.contents["in\\" + name]; }

  MemoryTransfer transfer;
};

std::string Times(int count, const std::string& text) { return count > 0 ? text + Times(count - 1, text) : ""; }

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// A sender that writes its hexadecimal digits in upper case.
std::string InUpperCase(std::string line) {
  for (char& byte : line) {
    if (byte >= 'a' && byte <= 'f') byte -= 'a' - 'A';
  }
  return line;
}

// ---- Receiving ----

TEST(ZModemReceive, AnswersEachFrameEndAndLeavesWhatFollowsTheGoodbye) {
  for (const Check check : {Check::kCrc16, Check::kCrc32}) {
    ZModemSession session;
    const std::string longest = RandomBytes(1025);
    ASSERT_TRUE(session.Receive({
        Offer("a", "1028 1750 100644 0 1 1028"),
        BinaryHeader(ZDATA, 0, check) + Subpacket("1", ZCRCG, check) + Subpacket("2", ZCRCQ, check) +
            Subpacket("3", ZCRCW, check),
        "garbage" + BinaryHeader(ZEOF, 2) + LastData(longest, 3),
    }));
    const std::string ready =
        "**\x18"
        "B0100000023be50\r\x8A\x11";
    EXPECT_EQ(session.transfer.sent,
              ready + HexHeader(ZRPOS) + HexHeader(ZACK, 2) + Byte(XON) + HexHeader(ZACK, 3) + ready + HexHeader(ZFIN));
    EXPECT_EQ(session.File(), "123" + longest);
    EXPECT_EQ(session.transfer.files.times["in\\a"], 01750);
    EXPECT_EQ(session.transfer.Unread(), "prompt");
    EXPECT_THAT(
        session.transfer.log,
        testing::IsSupersetOf({"Sending hex header: 4 ZRINIT 23000000", "Receiving data... 1 bytes, now at 2 (Q)",
                               "Get header:: FrameIndex=A Length=4 Type=ZEOF Position=2", "Goodbye complete"}));
  }
}

TEST(ZModemReceive, DecodesEveryEscapeAndDropsFlowControl) {
  ZModemSession session;
  const std::string data = "\x7F\xFF\x0C\x18\r";
  const std::string line = "\x18l\x11\x18m\x93\x18\x13L\x18X\r\x18h" + Escaped(CheckOf(data + "h", Check::kCrc16));
  ASSERT_TRUE(session.Receive({Offer("a"), LongHeader(ZDATA, "") + line + BinaryHeader(ZEOF, 5)}));
  EXPECT_EQ(session.File(), data);
}

TEST(ZModemReceive, AsksAgainAfterEachKindOfDamageTwentyTimes) {
  const std::string frame = BinaryHeader(ZDATA, 1);
  const std::pair<std::string, const char*> cases[] = {
      {frame + "X" + Subpacket("x", ZCRCE), "Persistent CRC or other ERROR"},
      {frame + Subpacket(std::string(1026, 'x'), ZCRCE), "Persistent CRC or other ERROR"},
      {frame + "x\x18i\x18i", "Persistent CRC or other ERROR"},
      {frame + "x\x18!", "Persistent CRC or other ERROR"},
      {"**\x18"
       "B0B01000000",
       "Persistent CRC or other ERROR"},
      {InUpperCase(HexHeader(ZEOF, 1)), "Persistent CRC or other ERROR"},
      {BinaryHeader(ZDATA, 7), "Data has bad addr"},
      {HexHeader(ZNAK), "Receive file got ZNAK"},
      {HexHeader(ZCHALLENGE), "ReceiveFile: Wrong header 14"},
  };
  const std::string start = BinaryHeader(ZDATA) + Subpacket("1", ZCRCE);
  for (const auto& [damaged, endMessage] : cases) {
    ZModemSession survivor, loser;
    // A good subpacket makes up for all that went before.
    ASSERT_TRUE(survivor.Receive({Offer("a"), Times(20, HexHeader(ZNAK)), start, Times(20, damaged), LastData("2", 1)}))
        << endMessage;
    EXPECT_EQ(survivor.File(), "12");
    EXPECT_THAT(survivor.Sent(), EndsWith("ZRPOS:0" + Times(20, " ZRPOS:1") + " ZRINIT ZFIN"));
    EXPECT_FALSE(loser.Receive({Offer("a"), start, Times(21, damaged), LastData("2", 1)})) << endMessage;
    EXPECT_THAT(loser.transfer.log, Contains(endMessage));
  }
}

// The line at 2,400 baud: about 24 bytes in each tenth of a second.
Replies AtTwoThousandFourHundredBaud(const std::string& line) {
  Replies replies;
  for (size_t at = 0; at < line.size(); at += 24) replies.insert(replies.end(), {line.substr(at, 24), ""});
  return replies;
}

// A sender streams on after a piece that came damaged, and nothing of it is of use until the sender has heard the
// request again. Such garbage ends the search for a header after half a minute, long before a slow line has carried
// the allowance: a sender waits no longer than a minute for the answer to its last piece. A clean stream is asked for
// once.
TEST(ZModemReceive, AsksAgainWhileTheSenderStreamsWhatItCannotUse) {
  constexpr uint32_t kLongestSilence = 30'000 + 200;  // and the request's way out
  std::string data = RandomBytes(40 * 1024);
  // Without a pad, nothing in the data can look like the start of a header.
  std::ranges::replace(data, ZPAD, '+');
  std::string stream;
  for (size_t at = 0; at < data.size(); at += kLongBlock) stream += Subpacket(data.substr(at, kLongBlock), ZCRCG);
  stream += Subpacket("", ZCRCE) + BinaryHeader(ZEOF, data.size());
  for (const bool isDamaged : {false, true}) {
    ZModemSession session;
    std::vector<uint32_t> requests;
    session.transfer.onSend = [&](std::string_view bytes) {
      if (FrameReader(bytes).words.starts_with("ZRPOS")) requests.push_back(session.transfer.now);
    };
    Replies replies = AtTwoThousandFourHundredBaud(BinaryHeader(ZDATA) + (isDamaged ? "x" : "") + stream);
    const uint32_t streamTime = 100 * replies.size() / 2;
    replies.push_front(Offer("a"));
    // The answer to the requests.
    if (isDamaged) replies.push_back(BinaryHeader(ZDATA) + stream);
    ASSERT_TRUE(session.Receive(replies)) << isDamaged;
    EXPECT_TRUE(session.File() == data) << isDamaged;
    if (!isDamaged) {
      EXPECT_EQ(session.Sent(), "ZRINIT ZRPOS:0 ZRINIT ZFIN");
      continue;
    }
    ASSERT_GE(requests.size(), 2U);
    EXPECT_GE(requests.size() - 2, (streamTime - requests[1]) / kLongestSilence);
    for (size_t index = 2; index < requests.size(); ++index) {
      EXPECT_LE(requests[index] - requests[index - 1], kLongestSilence) << index;
    }
  }
}

TEST(ZModemReceive, AnswersTheSendersRequestsAndInterruptsAsItWasTold) {
  ZModemSession session;
  ASSERT_TRUE(session.Receive({HexHeader(ZSINIT, Flags(ESCCTL)) + Subpacket("s\xDDt\xDEop\0rest"s, ZCRCW),
                               HexHeader(ZFREECNT), BinaryHeader(ZFILE) + "X" + Subpacket("a", ZCRCW), Offer("a"),
                               Offer("a"), BinaryHeader(ZDATA, 9),
                               BinaryHeader(ZDATA) + "\x01" + Subpacket("1", ZCRCE) + BinaryHeader(ZEOF, 1)}));
  EXPECT_EQ(session.Sent(), "ZRINIT ZACK:1 ZACK:2147483647 ZNAK ZRPOS:0 ZRPOS:0 ZRPOS:0 ZRINIT ZFIN");
  EXPECT_THAT(session.transfer.sent, HasSubstr("stop" + HexHeader(ZRPOS) + HexHeader(ZRINIT, Flags(0x63))));
  EXPECT_EQ(session.transfer.now, 300U + 1000U);
  EXPECT_EQ(session.File(), "1");
}

TEST(ZModemReceive, DropsWhatWaitsAtTheStartUnlessTheSenderAskedForTheDownload) {
  const std::string rest = HexHeader(ZRQINIT).substr(6) + Offer(std::string(60, 'n'));
  for (const bool isRequested : {false, true}) {
    ZModemSession session;
    session.transfer.input = rest;
    session.transfer.record.isRequestedByFarSide = isRequested;
    // A sender that was cut short offers its file again.
    Replies replies = {LastData("1")};
    if (!isRequested) replies.push_front(Offer(std::string(60, 'n')));
    ASSERT_TRUE(session.Receive(replies)) << isRequested;
    EXPECT_EQ(session.Sent(), "ZRINIT ZRPOS:0 ZRINIT ZFIN");
    EXPECT_EQ(session.File(std::string(60, 'n')), "1");
    EXPECT_EQ(session.transfer.now, isRequested ? 300U : 300U + 1000U);
  }
}

// A sender that cannot open its file asks for the download and cancels before the receiver is ready. None is left to
// answer.
TEST(ZModemReceive, EndsAtOnceWhenWhatWaitsAtTheStartHoldsACancel) {
  ZModemSession session;
  session.transfer.input = "rz\r" + HexHeader(ZRQINIT) + Times(2, kCancel + std::string(10, '\b'));
  EXPECT_FALSE(session.Receive({}));
  EXPECT_EQ(session.Sent(), "cancel cancel");
  EXPECT_EQ(session.transfer.now, 300U + 1000U);
  EXPECT_THAT(session.transfer.messages, Contains("Sender canceled"));
}

TEST(ZModemReceive, FailsWithoutReportingTheFileDone) {
  const struct {
    const char* what;
    Replies replies;
    std::function<void(MemoryFiles&)> spoil = [](MemoryFiles&) {};
  } cases[] = {
      {"command", {BinaryHeader(ZCOMMAND) + Subpacket("format c:", ZCRCW)}},
      {"cancel for a header", {Offer("a"), std::string(5, CAN), LastData("1")}},
      {"cancel in the data", {Offer("a"), BinaryHeader(ZDATA) + "x" + std::string(5, CAN), LastData("1")}},
      {"full disk", {Offer("a"), LastData("12")}, [](MemoryFiles& files) { files.roomPerFile = 1; }},
      {"failed close", {Offer("a"), LastData("12")}, [](MemoryFiles& files) { files.failsToClose = true; }},
  };
  for (const auto& [what, replies, spoil] : cases) {
    ZModemSession session;
    spoil(session.transfer.files);
    EXPECT_FALSE(session.Receive(replies, {})) << what;
    EXPECT_THAT(session.Sent(), testing::AnyOf("ZRINIT cancel cancel", "ZRINIT ZRPOS:0 cancel cancel")) << what;
    EXPECT_EQ(session.transfer.filesDone, 0) << what;
    EXPECT_EQ(session.transfer.files.openFiles, 0) << what;
  }
}

TEST(ZModemReceive, RefusesAFileThatCannotBeStoredAndTakesTheNext) {
  for (const std::string& offer : {Offer("folder"), Offer("huge", "4294967297"), Offer(std::string(1000, 'n'))}) {
    ZModemSession session;
    session.transfer.files.folders = {"in\\folder"};
    EXPECT_FALSE(session.Receive({offer, offer, Offer("a"), LastData("1")}));
    EXPECT_EQ(session.Sent(), "ZRINIT ZFERR ZSKIP ZRPOS:0 ZRINIT ZFIN");
    EXPECT_THAT(session.transfer.files.contents, ElementsAre(testing::Pair("in\\a", "1")));
    EXPECT_EQ(session.transfer.filesSkipped, 1);
  }
}

TEST(ZModemReceive, ADamagedOfferAfterARefusalIsAnsweredAsAFreshOne) {
  ZModemSession session;
  session.transfer.files.folders = {"in\\folder"};
  const std::string damaged = BinaryHeader(ZFILE) + "X" + Subpacket("a", ZCRCW);
  EXPECT_FALSE(session.Receive({Offer("folder"), damaged, HexHeader(ZRQINIT), Offer("a"), LastData("1")}));
  EXPECT_EQ(session.Sent(), "ZRINIT ZFERR ZNAK ZRINIT ZRPOS:0 ZRINIT ZFIN");
  EXPECT_EQ(session.File(), "1");
}

TEST(ZModemReceive, MakesUpAMissingNameAndMarksAFileThatTheSenderGivesUp) {
  ZModemSession session;
  ASSERT_TRUE(session.Receive({Offer("", "9 1750"), BinaryHeader(ZDATA) + Subpacket("1", ZCRCE) + HexHeader(ZSKIP)}));
  EXPECT_EQ(session.File("UNTITLED.000"), "1");
  EXPECT_EQ(session.transfer.files.times["in\\UNTITLED.000"], 1);
  EXPECT_EQ(session.transfer.filesSkipped, 1);
  EXPECT_EQ(session.transfer.filesDone, 0);
}

TEST(ZModemReceive, ResumesWhenEitherSideAsksUnlessTheFileIsAnother) {
  const struct {
    bool resumes;
    int conversion;
    size_t size;
    size_t position;
  } cases[] = {{true, ZCBIN, 10'100, 9728}, {false, ZCRESUM, 10'100, 9728}, {false, 0, 50, 0}, {true, 0, 9800, 0}};
  for (const auto& [resumes, conversion, size, position] : cases) {
    ZModemSession session;
    session.transfer.resumes = resumes;
    session.File() = std::string(10'000, 'o');
    const std::string rest(std::min<size_t>(size - position, 1000), 'n');
    ASSERT_TRUE(session.Receive({Offer("a", std::to_string(size), Flags(conversion)), LastData(rest, position)}));
    EXPECT_EQ(session.Sent(), "ZRINIT ZRPOS:" + std::to_string(position) + " ZRINIT ZFIN");
    EXPECT_TRUE(session.File() == std::string(position, 'o') + rest) << size;
  }
}

TEST(ZModemReceive, TheSendersOptionsCountOnlyWhereOursLeaveRoom) {
  const std::string data = "a\r\nb\x1Az";
  const struct {
    uint32_t flags;
    const char* fields;
    std::string result;
  } cases[] = {
      {Flags(0, ZMPROT), "6 200", "old"},    {Flags(0, ZMDIFF), "6 200", "old"},
      {Flags(0, ZMAPND), "6", "old" + data}, {Flags(ZCBIN, ZMAPND), "6", data},
      {Flags(0, ZMNEW), "6 101", "old"},     {Flags(0, ZMNEW), "6 102", data},
      {Flags(0, ZMNEWL), "3 101", "old"},    {Flags(0, ZMNEWL), "6 1", data},
      {Flags(ZCNL, ZMCLOB), "6", "a\nb"},    {Flags(ZCNL, ZMCLOB), "6 0 100644", data},
      {Flags(ZCNL, ZMAPND), "6", "a\nb"},    {Flags(0, ZMCLOB | ZMSKNOLOC), "6", data},
  };
  for (const auto& [flags, fields, result] : cases) {
    ZModemSession yielding, usual;
    for (ZModemSession* session : {&yielding, &usual}) {
      session->File() = "old";
      session->transfer.files.times["in\\a"] = 0100;
    }
    const Replies script = {Offer("a", fields, flags), result == "old" ? "" : LastData(data),
                            Offer("b", "", Flags(0, ZMSKNOLOC))};
    EXPECT_TRUE(yielding.Receive(script, {.binaryOverride = false, .management = kNoManagement}));
    EXPECT_EQ(yielding.File(), result) << std::hex << flags << " " << fields;
    EXPECT_THAT(yielding.Sent(), EndsWith("ZSKIP ZFIN"));
    EXPECT_TRUE(usual.Receive({Offer("a", fields, flags), LastData(data)}));
    EXPECT_EQ(usual.File(), data) << std::hex << flags << " " << fields;
  }
}

// ---- Sending ----

const std::string kReady = HexHeader(ZRINIT, Flags(CANFDX | CANOVIO | CANFC32));

// A receiver that stores in order, as rz does: it refuses a frame that does not start where it is, answers each wait
// and the end, and answers a damaged subpacket twice. Its answers reach the sender one at each wait, so the second
// answer to a frame comes after the sender has acted on the first.
class OrderlyReceiver {
 public:
  explicit OrderlyReceiver(MemoryTransfer& transfer) : m_transfer(transfer) {
    transfer.onSend = [this](std::string_view) { TakeWhatHasCome(); };
  }

  std::set<int32_t> damagedAt;  // the start of a subpacket that comes damaged, once
  bool isFirstReadyDamaged = false;
  std::optional<int32_t> askedAtEnd;  // in place of the file's end, for ever

  int32_t position = 0;
  bool hasFile = false;
  int framesAfterEnd = 0;       // of data, after the receiver said that it has the file
  int framesBelowAnswered = 0;  // started below what the sender had read that the receiver holds
  int refusedFrames = 0;        // which brought what it holds, or more than it asked for

 private:
  void TakeWhatHasCome() {
    std::vector<std::string> words;
    try {
      words = Words(FrameReader(m_transfer.sent).words);
    } catch (const std::exception&) {
      return;  // a frame is still on its way
    }
    for (; m_wordsDone < words.size(); ++m_wordsDone) Take(words[m_wordsDone]);
  }

  void Take(const std::string& word) {
    const size_t colon = word.find(':');
    const std::string name = word.substr(0, colon);
    const int32_t at = colon == std::string::npos ? 0 : static_cast<int32_t>(std::stoul(word.substr(colon + 1)));
    if (name == "ZRQINIT") {
      std::string ready = HexHeader(ZRINIT, Flags(CANFDX | CANOVIO));
      if (std::exchange(isFirstReadyDamaged, false)) ready[8] ^= 1;
      Answer(ready);
    } else if (name == "ZFILE") {
      m_state = State::kOffer;
    } else if (name == "ZDATA") {
      framesAfterEnd += hasFile;
      framesBelowAnswered += at < AnsweredPosition();
      m_state = at == position ? State::kTaking : State::kHunting;
      if (at != position) {
        ++refusedFrames;
        Answer(HexHeader(ZRPOS, position));
      }
    } else if (name == "ZEOF" && askedAtEnd && m_answers.size() < kMostAnswers) {
      Answer(HexHeader(ZRPOS, *askedAtEnd));
    } else if (name == "ZEOF" && at == position && !askedAtEnd) {
      hasFile = true;
      Answer(HexHeader(ZRINIT, Flags(CANFDX | CANOVIO)));
    } else if (name == "ZFIN") {
      Answer(HexHeader(ZFIN) + "OO");
    } else if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
      TakeSubpacket(std::stoi(name), name.back());
    } else if (name == "W" && m_state == State::kOffer) {
      m_state = State::kHunting;
      Answer(HexHeader(ZRPOS, position));
    }
  }

  void TakeSubpacket(int length, char end) {
    if (m_state != State::kTaking) return;
    if (damagedAt.erase(position)) {
      m_state = State::kHunting;
      Answer(HexHeader(ZRPOS, position));
      Answer(HexHeader(ZRPOS, position));
      return;
    }
    position += length;
    if (end == 'W') Answer(HexHeader(ZACK, position));
    if (end == 'W' || end == 'E') m_state = State::kHunting;
  }

  void Answer(const std::string& header) {
    m_answers.push_back(header);
    m_transfer.replies.push_back(header);
  }

  // The most that the answers which the sender has read so far say the receiver holds.
  int32_t AnsweredPosition() const {
    int32_t most = 0;
    const size_t read = m_answers.size() - m_transfer.replies.size();
    for (size_t index = 0; index < read; ++index) {
      const FrameReader answer(m_answers[index]);
      const size_t colon = answer.words.find(':');
      if (answer.words.starts_with("ZACK") || answer.words.starts_with("ZRPOS")) {
        most = std::max(most, static_cast<int32_t>(std::stoul(answer.words.substr(colon + 1))));
      }
    }
    return most;
  }

  enum class State { kHunting, kOffer, kTaking };
  // So that a sender that never gives up comes to an end.
  static constexpr size_t kMostAnswers = 100;

  MemoryTransfer& m_transfer;
  size_t m_wordsDone = 0;
  State m_state = State::kHunting;
  std::vector<std::string> m_answers;
};

TEST(ZModemSend, WaitsAfterEveryFourthSubpacketAndLeavesWhatFollowsTheGoodbye) {
  ZModemSession session;
  const std::string data = RandomBytes(6 * 1024);
  session.transfer.AddFile("out\\a", data);
  session.transfer.resumes = true;
  ASSERT_TRUE(session.Send({kReady + kReady, HexHeader(ZRPOS), HexHeader(ZACK, 1), HexHeader(ZACK, 4096),
                            HexHeader(ZACK, 6144), HexHeader(ZCHALLENGE), kReady}));
  EXPECT_EQ(session.Sent(),
            "ZRQINIT ZFILE W ZDATA:0 1024G 1024G 1024G 1024W ZDATA:4096 1024G 1024G 0E ZEOF:6144 ZEOF:6144 ZNAK ZFIN");
  EXPECT_THAT(session.transfer.sent, HasSubstr("*\x18"
                                               "A\x04\x00\x00\x04\x03"s));
  EXPECT_THAT(session.transfer.sent, EndsWith(HexHeader(ZFIN) + "OO"));
  EXPECT_EQ(FrameReader(session.transfer.sent).subpackets.at(0),
            "a\0"
            "6144 0 100666 3\0"s);
  EXPECT_EQ(session.transfer.Unread(), "prompt");
}

TEST(ZModemSend, GoesBackWhenInterruptedAndGrowsWaryOfStrayBytes) {
  const std::pair<std::string, const char*> cases[] = {
      {HexHeader(ZRPOS, 100), "ZDATA:0 1024G 0E ZDATA:100 1024W"},
      {BinaryHeader(ZRPOS, 2000), "ZDATA:0 1024G 0E ZDATA:1024 1024G"},
      {HexHeader(ZACK, 5), "ZDATA:0 1024G 1024G 1024G"},
      {"????", "ZDATA:0 1024G 1024W"},
  };
  for (const auto& [interruption, frames] : cases) {
    ZModemSession session;
    session.transfer.AddFile("a", std::string(9000, 'x'));
    session.Send({HexHeader(ZRPOS) + interruption});
    EXPECT_THAT(session.Sent(), StartsWith("ZRQINIT ZFILE W "s + frames));
  }
}

TEST(ZModemSend, ShortensItsBlocksAndThenGivesUpAtAPositionThatNeverPasses) {
  ZModemSession session;
  session.transfer.AddFile("a", std::string(9000, 'x'));
  EXPECT_FALSE(session.Send(Replies(40, HexHeader(ZRPOS))));
  std::vector<size_t> lengths;
  for (const std::string& data : FrameReader(session.transfer.sent).subpackets) lengths.push_back(data.size());
  lengths.erase(lengths.begin(), lengths.begin() + 1 + 4);
  // Each time, the first repeat is taken for the request that the sender went back for, and the next for the
  // receiver's word on the frame that went on meanwhile.
  EXPECT_THAT(lengths, ElementsAre(1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 1024, 512, 512, 256, 256, 128,
                                   128, 64, 64, 32, 32, 32, 32, 32, 32, 32, 32));
  EXPECT_THAT(session.transfer.log, Contains("Can't send block"));
}

TEST(ZModemSend, GivesUpOnAReceiverThatAsksForMoreThanTheFile) {
  MemoryTransfer transfer;
  transfer.AddFile("a", std::string(3000, 'x'));
  transfer.record.direction = kUpload;
  OrderlyReceiver receiver(transfer);
  receiver.askedAtEnd = 5000;
  EXPECT_NE(CZModem(transfer.record).ZModemSend(kProtocolZModem), 0);
  const std::string words = FrameReader(transfer.sent).words;
  EXPECT_THAT(words, StartsWith("ZRQINIT ZFILE W ZDATA:0 1024G 1024G 952E ZEOF:3000 ZDATA:3000 0E ZEOF:3000"));
  EXPECT_THAT(words, EndsWith("ZEOF:3000 cancel"));
  // As many as the requests for a position that never passes.
  EXPECT_EQ(std::ranges::count(Words(words), "ZEOF:3000"), 13);
  EXPECT_THAT(transfer.log, Contains("Can't send block"));
}

TEST(ZModemSend, GivesTheCrcOfTheStartOfTheFile) {
  ZModemSession session;
  const std::string data = RandomBytes(5000);
  session.transfer.AddFile("a", data);
  ASSERT_TRUE(session.Send({HexHeader(ZCRC, 1000), HexHeader(ZCRC, 9000), HexHeader(ZRPOS, 4990), kReady}));
  EXPECT_EQ(session.Sent(), "ZRQINIT ZFILE W ZCRC:" + std::to_string(BitwiseCrc32(data.substr(0, 1000))) +
                                " ZCRC:" + std::to_string(BitwiseCrc32(data)) + " ZDATA:4990 10E ZEOF:5000 ZFIN");
  EXPECT_EQ(FrameReader(session.transfer.sent).subpackets.back(), data.substr(4990));
}

TEST(ZModemSend, AFileThatTheReceiverDoesNotWantIsSkippedAndTheNextGoes) {
  for (Replies replies :
       {Replies{HexHeader(ZSKIP)}, Replies{HexHeader(ZNAK), HexHeader(ZFERR)},
        Replies{HexHeader(ZRPOS), HexHeader(ZSKIP)}, Replies{HexHeader(ZRPOS, 8999), HexHeader(ZSKIP)}}) {
    ZModemSession session;
    session.transfer.AddFile("a", std::string(9000, 'x'));
    session.transfer.AddFile("b", "1");
    replies.insert(replies.end(), {HexHeader(ZRPOS), kReady});
    EXPECT_TRUE(session.Send(replies));
    EXPECT_THAT(session.Sent(), EndsWith("ZFILE W ZDATA:0 1E ZEOF:1 ZFIN"));
    EXPECT_EQ(session.transfer.filesSkipped, 1);
    EXPECT_EQ(session.transfer.filesDone, 1);
  }
}

TEST(ZModemSend, FailsWithoutReportingTheFileDone) {
  const std::pair<const char*, Replies> cases[] = {
      {"receiver starts over", {HexHeader(ZRPOS), kReady}},
      {"position beyond the file", {HexHeader(ZRPOS, 9001), kReady}},
      {"negative position", {HexHeader(ZRPOS), HexHeader(ZRPOS, UINT32_MAX), kReady}},
      {"unreadable part", {HexHeader(ZRPOS, 8500), kReady}},
      {"abort", {HexHeader(ZABORT), HexHeader(ZSKIP)}},
      {"cancel", {HexHeader(ZRPOS) + kCancel, HexHeader(ZSKIP)}},
      {"ten offers", {Times(10, HexHeader(ZNAK)), HexHeader(ZSKIP)}},
  };
  for (const auto& [what, replies] : cases) {
    ZModemSession session;
    session.transfer.AddFile("a", std::string(9000, 'x'));
    session.transfer.files.readablePerFile = what == "unreadable part"s ? 8600 : SIZE_MAX;
    EXPECT_FALSE(session.Send(replies)) << what;
    EXPECT_THAT(session.Sent(), testing::AllOf(EndsWith("cancel"), Not(HasSubstr("ZEOF")))) << what;
    EXPECT_EQ(session.transfer.filesDone, 0) << what;
  }
}

// ZRINIT after ZEOF: the receiver takes the end only where what it holds ends, whatever it asked for meanwhile.
TEST(ZModemSend, AFileIsDoneOnceItsEndHasGoneAndTheReceiverIsReady) {
  const std::tuple<Replies, const char*, bool> cases[] = {
      {{HexHeader(ZRPOS), HexHeader(ZRPOS, 1024), kReady}, "ZEOF:3000 ZDATA:1024 1024W ZFIN", true},
      {{HexHeader(ZRPOS), HexHeader(ZRPOS, 1024), HexHeader(ZACK, 2048), kReady},
       "ZEOF:3000 ZDATA:1024 1024W ZDATA:2048 952E ZEOF:3000 ZFIN",
       true},
  };
  for (const auto& [replies, resent, isDone] : cases) {
    ZModemSession session;
    session.transfer.AddFile("a", std::string(3000, 'x'));
    EXPECT_EQ(session.Send(replies), isDone);
    EXPECT_EQ(session.Sent(), "ZRQINIT ZFILE W ZDATA:0 1024G 1024G 952E "s + resent);
    EXPECT_EQ(session.transfer.filesDone, isDone ? 1 : 0);
  }
}

// A receiver asks for a position again when more of what was sent before its request reaches it. The sender cannot
// tell that from a request for data that came damaged again, so it takes the first repeat for the former and goes on,
// and the next for the latter. A request behind what the receiver has said since is old.
TEST(ZModemSend, SendsNothingTwiceForARequestThatItHasAnswered) {
  const std::pair<Replies, const char*> cases[] = {
      {{HexHeader(ZRPOS, 1024), HexHeader(ZRPOS, 1024), HexHeader(ZACK, 2048), HexHeader(ZACK, 3072)},
       "ZDATA:1024 1024W ZDATA:2048 1024W ZDATA:3072 1024G 1024W"},
      {{HexHeader(ZRPOS, 1024), HexHeader(ZRPOS, 1024), HexHeader(ZRPOS, 1024), HexHeader(ZACK, 2048)},
       "ZDATA:1024 1024W ZDATA:2048 1024W ZDATA:1024 1024W ZDATA:2048 1024W"},
      {{HexHeader(ZRPOS, 1024), HexHeader(ZACK, 2048), HexHeader(ZRPOS, 1024) + HexHeader(ZACK, 5120)},
       "ZDATA:1024 1024W ZDATA:2048 1024G 1024G 1024W ZDATA:5120"},
      {{HexHeader(ZRPOS, 1024), HexHeader(ZACK, 4096)}, "ZDATA:1024 1024W ZDATA:4096 1024G"},
      {{HexHeader(ZACK, 4096), HexHeader(ZRPOS, 2048), HexHeader(ZACK, 8192)},
       "ZDATA:4096 1024G 1024G 1024G 1024W ZDATA:8192 808E"},
      {{HexHeader(ZRPOS, 1024), HexHeader(ZRPOS, 3072)}, "ZDATA:1024 1024W ZDATA:3072 1024G"},
  };
  for (const auto& [replies, frames] : cases) {
    ZModemSession session;
    session.transfer.AddFile("a", std::string(9000, 'x'));
    Replies script = {HexHeader(ZRPOS)};
    script.insert(script.end(), replies.begin(), replies.end());
    session.Send(script);
    EXPECT_THAT(session.Sent(), StartsWith("ZRQINIT ZFILE W ZDATA:0 1024G 1024G 1024G 1024W "s + frames));
  }
}

TEST(ZModemSend, ActsOnTheNewestAnswerOfAReceiverThatAnswersOneFrameTwice) {
  const struct {
    const char* what;
    bool isFirstReadyDamaged;
    std::set<int32_t> damagedAt;
  } cases[] = {
      {"offered twice", true, {}},
      {"one damaged subpacket", false, {5120}},
      {"offered twice and damaged subpackets", true, {5120, 12288, 30720}},
  };
  for (const auto& [what, isFirstReadyDamaged, damagedAt] : cases) {
    MemoryTransfer transfer;
    transfer.AddFile("a", RandomBytes(40'000));
    transfer.record.direction = kUpload;
    OrderlyReceiver receiver(transfer);
    receiver.isFirstReadyDamaged = isFirstReadyDamaged;
    receiver.damagedAt = damagedAt;
    EXPECT_EQ(CZModem(transfer.record).ZModemSend(kProtocolZModem), 0) << what;
    EXPECT_TRUE(receiver.hasFile) << what;
    EXPECT_EQ(receiver.position, 40'000) << what;
    EXPECT_EQ(receiver.framesAfterEnd, 0) << what;
    EXPECT_EQ(receiver.framesBelowAnswered, 0) << what;
    EXPECT_EQ(receiver.refusedFrames, 0) << what;
  }
}

TEST(ZModemSend, YModemGoesOverToZModemOnTheReceiversTerms) {
  ZModemSession session;
  session.transfer.AddFile("a", std::string(300, 'x'));
  ASSERT_TRUE(session.Send({HexHeader(ZCHALLENGE, 77), HexHeader(ZRINIT, Flags(CANFC32) | 256), HexHeader(ZRPOS),
                            HexHeader(ZACK, 256), kReady},
                           kProtocolYModem));
  EXPECT_EQ(session.Sent(), "ZACK:77 ZFILE W ZDATA:0 256W ZDATA:256 44E ZEOF:300 ZFIN");
  EXPECT_THAT(session.transfer.sent, Not(HasSubstr("*\x18"
                                                   "C")));
}

TEST(ZModemSend, EscapesWhatTheReceiverAsksFor) {
  const std::string always = "\x18X\x18Q\x18S\x18\xD1\x18\xD3";
  const std::string mapOfReturnAndRubout = "\0\0\x10\0\0\0\0\0\0"s + "\0\x20\0\0\x01"s;
  const std::tuple<std::string, std::string, const char*> cases[] = {
      {kReady, "\x10\r\x8D\x7F\xFF", "ZRQINIT ZFILE W ZDATA"},
      {HexHeader(ZRINIT, Flags(ESCCTL)), "\x18P\x18M\x18\xCD\x7F\x18m", "ZRQINIT ZFILE W ZFILE W ZDATA"},
      {"*" + LongHeader(ZRINIT, mapOfReturnAndRubout), "\x10\x18M\x18\xCD\x7F\x18m", "ZRQINIT ZFILE W ZFILE W ZDATA"},
  };
  // A ZModem sender has offered the file before it hears the receiver's terms, and offers it again if they are new.
  for (const int protocol : {kProtocolYModem, kProtocolZModem}) {
    for (const auto& [ready, line, offers] : cases) {
      ZModemSession session;
      session.transfer.AddFile("a", "\x18\x11\x13\x91\x93\x10\r\x8D\x7F\xFF");
      ASSERT_TRUE(session.Send({ready, HexHeader(ZRPOS), kReady}, protocol));
      EXPECT_THAT(session.transfer.sent, HasSubstr(always + line + "\x18h"));
      if (protocol == kProtocolZModem) {
        EXPECT_THAT(session.Sent(), StartsWith(offers));
      }
    }
  }
}

TEST(ZModemSend, CanAnnounceItsOwnTermsAndAskForACommand) {
  ZModemSession session;
  session.transfer.AddFile("a", "1");
  ASSERT_TRUE(session.Send({kReady, HexHeader(ZNAK), HexHeader(ZACK), HexHeader(ZRPOS), kReady}, kProtocolYModem,
                           {.escapesAllControls = true, .wantsCrc32 = true, .ownAttention = "stop"}));
  EXPECT_EQ(session.Sent(), "ZSINIT W ZSINIT W ZFILE W ZDATA:0 1E ZEOF:1 ZFIN");
  EXPECT_THAT(session.transfer.sent, StartsWith(HexHeader(ZSINIT, Flags(ESCCTL)) + "stop"));
  EXPECT_THAT(session.transfer.sent, HasSubstr(BinaryHeader(ZEOF, 1, Check::kCrc32)));

  for (const auto& [ready, words] :
       {std::pair(kReady, "ZCOMMAND W ZFIN"), {HexHeader(ZRINIT, Flags(ESCCTL)), "ZCOMMAND W ZCOMMAND W ZFIN"}}) {
    MemoryTransfer transfer;
    transfer.replies = {ready, HexHeader(ZCOMPL, 7), HexHeader(ZFIN)};
    EXPECT_EQ(CZModem(transfer.record).SendRemoteCommand("date"), 7);
    EXPECT_EQ(FrameReader(transfer.sent).words, words);
  }
}

// Once the data has begun the receiver has gone. With a line that takes nothing, all that is sent from then on stays
// on its way, as behind CTS that a device holds off: that costs no more time than a line that takes it all.
TEST(ZModemSend, GivesUpOnALineThatTakesNothingNoLaterThanOnADeadOne) {
  uint32_t seconds[2] = {};
  for (const bool takesNothing : {false, true}) {
    MemoryTransfer transfer;
    transfer.AddFile("a", RandomBytes(100 * 1024));
    transfer.replies = {kReady, HexHeader(ZRPOS)};
    std::optional<uint32_t> wentWrongAt;
    transfer.onSend = [&](std::string_view) {
      if (wentWrongAt || !transfer.replies.empty()) return;
      wentWrongAt = transfer.now;
      transfer.takesNothing = takesNothing;
    };
    EXPECT_FALSE(transfer.Run(kProtocolZModem, kUpload));
    CancelTransfer(transfer.record);
    ASSERT_TRUE(wentWrongAt);
    seconds[takesNothing] = (transfer.now - *wentWrongAt) / 1000;
  }
  EXPECT_LE(seconds[true], seconds[false]);
}

// ---- Both ----

TEST(Abort, EndsEveryProtocolOnALineThatNeverFallsSilent) {
  for (int protocol = kProtocolXModem; protocol <= kProtocolZModem; ++protocol) {
    for (const TransferDirection direction : {kUpload, kDownload}) {
      MemoryTransfer transfer;
      transfer.AddFile("a", "1");
      transfer.replies.assign(100, "chatter");
      transfer.onSend = [&](std::string_view) { transfer.abort = true; };
      if (direction == kUpload) transfer.input = "C";
      EXPECT_FALSE(transfer.Run(protocol, direction));
      EXPECT_THAT(transfer.replies, Not(IsEmpty())) << protocol;
    }
  }
}

}  // namespace
