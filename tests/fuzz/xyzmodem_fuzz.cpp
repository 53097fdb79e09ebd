// A hostile far side of XModem, YModem and ZModem, sending and receiving. Besides raw bytes it makes blocks and frames
// with the right CRC, which a fuzzer would not find by itself.
// Sources: src/transfer/*_services.cpp src/transfer/file_names.cpp src/transfer/xyzmodem/*.cpp
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "transfer/file_names.h"
#include "transfer/memory_transfer.h"
#include "transfer/xyzmodem/zmodem.h"
#include "transfer/xyzmodem_wire.h"

namespace {

constexpr size_t kMostReplies = 5000;

// Aborts in every build, where assert would vanish under NDEBUG. libFuzzer catches the abort and
// keeps the input that led to it.
void Require(bool condition) {
  if (!condition) std::abort();
}

// Turns fuzzer input into replies that hang together. m_position and m_number outlive a reply, so
// a later frame or block can carry on where the last one ended. The input is shared by reference
// with the caller, so each draw here shifts what the caller reads next.
class FarSide {
 public:
  FarSide(FuzzedDataProvider& input, bool isZModem) : m_input(input), m_isZModem(isZModem) {}

  std::string NextReply() {
    // Used-up input makes Below return 0, so the reply is then an empty text.
    if (Below(8) == 0) return Text(1100);
    // One time in 16 the other protocol family answers: with m_isZModem true and a draw of 0, true
    // != true picks BlockReply.
    std::string reply = m_isZModem != (Below(16) == 0) ? ZModemReply() : BlockReply();
    // Overwrites a byte after the CRC was made, so the reply may fail its check. It tests for 15
    // and not 0, because used-up input draws 0 and would spoil the reply.
    if (Below(16) == 15) reply[Below(reply.size())] = m_input.ConsumeIntegral<char>();
    return reply;
  }

 private:
  // The limit must be at least 1, because 0 - 1 wraps to the largest size_t. Below(4) gives 0 to
  // 3.
  size_t Below(size_t limit) { return m_input.ConsumeIntegralInRange<size_t>(0, limit - 1); }
  std::string Text(size_t longest) { return m_input.ConsumeRandomLengthString(longest); }
  // Long without taking much of the input.
  std::string Data() { return Text(40) + std::string(Below(4) == 0 ? Below(1100) : 0, 'x'); }

  // Three times in four this is the position already reached. Otherwise it jumps, either to
  // somewhere below 6000, just beyond the largest file of 5000 bytes, or to any 32-bit value, and
  // later replies go on from there.
  uint32_t Position() {
    if (Below(4) == 0) m_position = Below(2) ? Below(6000) : m_input.ConsumeIntegral<uint32_t>();
    return m_position;
  }

  std::string Name() {
    return m_input.PickValueInArray({"old", "sub/", "./", "../", "\\", "c:", "con", ""}) + (Below(2) ? Data() : "");
  }

  std::string Fields() { return std::to_string(Position()) + Text(40); }

  std::string BlockReply() {
    switch (Below(4)) {
      case 0:
        // A name block starts a file, so the next data block usually gets number 1.
        m_number = 0;
        return NameBlock(Name(), Fields());
      case 1:
        // Mostly the next number; one time in four a step of 0 to 255, which gives repeated and
        // skipped blocks.
        m_number += Below(4) == 0 ? Below(256) : 1;
        return Block(m_number, Data(), Below(2) ? Check::kCrc16 : Check::kChecksum);
      default:
        return m_input.PickValueInArray({"\x06", "\x15", "\x04", "\x18\x18", "C", "G", "\x13"});
    }
  }

  std::string ZModemReply() {
    // Drawn once, so that a data header and its subpackets use the same check.
    const Check check = Below(2) ? Check::kCrc16 : Check::kCrc32;
    switch (Below(7)) {
      case 0: {
        std::string offer = Offer(Name(), Fields(), Flags(Below(4), Below(256)));
        // Reset only after Fields has used the old position; data frames that follow then start at
        // the beginning of the offered file.
        m_position = 0;
        return offer;
      }
      case 1: {
        // One to three subpackets follow the header, and m_position moves with their data: from
        // 1000, two subpackets of 40 bytes leave 1080 for the next frame. The four subpacket
        // endings are consecutive codes from ZCRCE.
        std::string frame = BinaryHeader(Below(4) ? ZDATA : Below(256), Position(), check);
        for (size_t count = Below(3) + 1; count > 0; --count) {
          const std::string data = Data();
          frame += Subpacket(data, ZCRCE + Below(4), check);
          m_position += data.size();
        }
        return frame;
      }
      case 2:
        // Reaches ZSTDERR + 1, one past that frame type.
        return "*" + LongHeader(Below(ZSTDERR + 2), Text(20));
      case 3:
        // Moves forward by 0 to 4 long blocks and keeps the new position, like a receiver that
        // confirms more and more of a file.
        return HexHeader(ZACK, m_position += kLongBlock * Below(5));
      case 4:
        return HexHeader(ZRPOS, Position());
      default:
        return HexHeader(Below(ZSTDERR + 2), Position());
    }
  }

  FuzzedDataProvider& m_input;
  bool m_isZModem;
  uint32_t m_position = 0;
  int m_number = 0;
};

void PrepareDisk(MemoryTransfer& transfer, FuzzedDataProvider& input) {
  if (transfer.record.direction == kDownload) transfer.files.contents["in\\old"] = std::string(1500, 'o');
  // The sizes are drawn for downloads too, though only an upload uses them. Files full of ZDLE
  // make the ZModem sender escape each byte of data.
  for (const char* path : {"first", "second"}) {
    const auto size = input.PickValueInArray<size_t>({0, 1, 1024, 5000});
    if (transfer.record.direction == kUpload) transfer.AddFile(path, std::string(size, ZDLE));
  }
  // Draws other than 1 to 3, among them the 0 of used-up input, leave the disk without faults.
  switch (input.ConsumeIntegralInRange(0, 15)) {
    case 1:
      transfer.files.refusesToCreate = true;
      break;
    case 2:
      // 1100 lies between the file sizes 1024 and 5000, so a limit can strike in the middle of a
      // file.
      transfer.files.roomPerFile = transfer.files.readablePerFile = 1100;
      break;
    case 3:
      transfer.files.failsToClose = true;
      break;
  }
}

ZModemOptions Options(FuzzedDataProvider& input) {
  if (input.ConsumeIntegralInRange(0, 3) != 3) return {};
  return {.escapesAllControls = input.ConsumeBool(),
          .binaryOverride = false,
          .management = kNoManagement,
          .wantsCrc32 = input.ConsumeBool()};
}

// What must hold however the session went: no file is left open, and a download has created
// nothing outside "in\" or under an unsafe name. substr(3) cuts off the three characters of "in\".
// An upload's progress stays within the largest file, and after success both files count as done
// or skipped.
void RequireSoundEnd(const MemoryTransfer& transfer, bool succeeded) {
  Require(transfer.files.openFiles == 0);
  if (transfer.record.direction == kDownload) {
    for (const auto& [path, contents] : transfer.files.contents) {
      Require(path.starts_with("in\\") && IsSafeSenderName(path.substr(3)));
    }
    return;
  }
  if (succeeded) Require(transfer.filesDone + transfer.filesSkipped == 2);
  for (const int64_t bytes : transfer.progress) Require(bytes >= 0 && bytes <= 5000);
}

}  // namespace

// A session needs many replies, so inputs are long from the start instead of growing slowly.
extern "C" int LLVMFuzzerInitialize(int* count, char*** arguments) {
  // Static, because libFuzzer goes on using the argument pointers after this function returns.
  static char noGrowth[] = "-len_control=0", longest[] = "-max_len=1500";
  static std::vector<char*> all(*arguments, *arguments + *count);
  // Placed right behind the program name, so that the same option given on the command line comes
  // later and wins.
  all.insert(all.begin() + 1, {noGrowth, longest});
  *count = static_cast<int>(all.size());
  *arguments = all.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  MemoryTransfer transfer;
  transfer.keepsLog = false;
  transfer.resumes = input.ConsumeBool();
  transfer.record.direction = input.ConsumeBool() ? kUpload : kDownload;
  // ZModem has the most to find, and gets half of the runs.
  const int protocol = std::min<int>(input.ConsumeIntegralInRange(0, 9), kProtocolZModem);
  const ZModemOptions options = Options(input);
  PrepareDisk(transfer, input);

  // A draw of 3 stops the session at the third send. A draw of 0 becomes -1 at the first send and
  // keeps falling, so that session is not stopped.
  int sendsUntilStop = input.ConsumeIntegral<uint8_t>();
  transfer.onSend = [&, closesPort = input.ConsumeBool()](std::string_view) {
    if (--sendsUntilStop != 0) return;
    transfer.abort = true;
    transfer.isPortOpen = !closesPort;
  };

  FarSide farSide(input, protocol == kProtocolZModem);
  // The whole script of replies is made before the engine starts, so no reply depends on what the
  // engine sends. Each pass draws at least the timing, which uses up input and ends the loop.
  while (input.remaining_bytes() > 0 && transfer.replies.size() < kMostReplies) {
    // A reply may come behind a silence, or at once with the one before.
    const int timing = input.ConsumeIntegralInRange(0, 15);
    // The reply goes into the last of the new entries: 11 means ten empty ones and then the reply.
    if (timing == 15) transfer.replies.resize(transfer.replies.size() + input.PickValueInArray({1, 11, 101, 601}));
    // Timings 11 to 14 append to the previous entry. The first reply needs an entry of its own,
    // since back() must not be called on an empty list.
    if (timing < 11 || transfer.replies.empty()) transfer.replies.emplace_back();
    transfer.replies.back() += farSide.NextReply();
  }

  CZModem engine(transfer.record, options);
  const int result =
      transfer.record.direction == kUpload ? engine.ZModemSend(protocol) : engine.ZModemReceive(protocol);
  // A stopped session may leave files undone, so the count of files is not required of it.
  RequireSoundEnd(transfer, result == 0 && !transfer.abort);
  return 0;
}
