// Plays a hostile partner to Kermit, sending and receiving. Most of its packets have the right check, so that they get
// past it.
// Sources: src/transfer/*.cpp src/transfer/kermit/*.cpp src/transfer/xyzmodem/*.cpp
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "transfer/kermit_wire.h"
#include "transfer/memory_transfer.h"

namespace {

constexpr int kMostUtterances = 80;
constexpr size_t kLongestField = 100;  // a little too long

void Require(bool condition) {
  if (!condition) std::abort();
}

std::deque<std::string> PartnerScript(FuzzedDataProvider& data) {
  std::deque<std::string> script(1);
  for (int count = 0, number = 0; count < kMostUtterances && data.remaining_bytes() > 0; ++count) {
    const int kind = data.ConsumeIntegralInRange(0, 7);
    const std::string field = data.ConsumeRandomLengthString(kLongestField);
    if (kind == 0) number += data.ConsumeIntegralInRange(0, 63);
    script.back() +=
        kind == 1 ? field
                  : Packet(data.PickValueInArray({'S', 'F', 'D', 'Z', 'B', 'Y', 'N', 'E', 'A'}), number++, field);
    // Some of it comes unasked, hard on what came before.
    if (kind != 2) script.emplace_back();
  }
  return script;
}

void PrepareHost(MemoryTransfer& line, FuzzedDataProvider& data, bool isUpload) {
  line.keepsLog = false;
  line.files.roomPerFile = line.files.readablePerFile = data.PickValueInArray<size_t>({100'000, 100'000, 100});
  for (int count = isUpload ? data.ConsumeIntegralInRange(1, 2) : 0; count > 0; --count) {
    line.AddFile("in\\" + data.ConsumeRandomLengthString(kLongestField), data.ConsumeRandomLengthString(300));
  }
  line.onReport = [&line, reports = 0, abortAt = data.ConsumeIntegral<uint8_t>(),
                   closeAt = data.ConsumeIntegral<uint8_t>()](XferCallbackCode) mutable {
    if (++reports == abortAt) line.abort = true;
    if (reports == closeAt) line.isPortOpen = false;
  };
  // Whatever the partner asks for, a packet's length fits its field.
  line.onSend = [](std::string_view packet) {
    Require(packet.size() <= 200 && packet.substr(packet.rfind('\1', packet.size() - 3)).size() <= 97);
  };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const bool isUpload = data.ConsumeBool();
  MemoryTransfer line;
  PrepareHost(line, data, isUpload);
  const auto before = line.files.contents;
  line.replies = PartnerScript(data);

  const bool succeeded = line.Run(kProtocolKermit, isUpload ? kUpload : kDownload);

  Require(line.files.openFiles == 0);
  // A receiver may refuse a file that it is sent, but every name has its turn.
  Require(!succeeded || (line.queue.empty() && (isUpload || line.filesSkipped == 0)));
  if (isUpload) {
    Require(line.files.contents == before);
    return 0;
  }
  for (const auto& [path, contents] : line.files.contents) {
    Require(path.starts_with("in\\") && path.find_first_of(std::string("\\:\0", 3), 3) == std::string::npos);
    Require(path.find("..") == std::string::npos);
  }
  return 0;
}
