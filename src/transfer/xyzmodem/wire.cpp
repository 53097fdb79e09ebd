#include "transfer/xyzmodem/wire.h"

#include <algorithm>

#include "transfer/xyzmodem/crc.h"

namespace {

constexpr std::array XferFrameNames = {
    "No Response to Error Correction Request",
    "No Carrier Detect",
    "timeout",
    "error",
    "ZRQINIT",
    "ZRINIT",
    "ZSINIT",
    "ZACK",
    "ZFILE",
    "ZSKIP",
    "ZNAK",
    "ZABORT",
    "ZFIN",
    "ZRPOS",
    "ZDATA",
    "ZEOF",
    "ZFERR",
    "ZCRC",
    "ZCHALLENGE",
    "ZCOMPL",
    "ZCAN",
    "ZFREECNT",
    "ZCOMMAND",
    "ZSTDERR",
    "xxxxx",
};

constexpr char ByteOf(uint32_t value, int index) { return static_cast<char>(value >> (8 * index)); }

}  // namespace

const char* FrameName(int type) {
  return XferFrameNames[std::min<size_t>(type - kTooMuchGarbage, XferFrameNames.size() - 1)];
}

std::string CheckBytes(Check check, std::string_view data) {
  if (check == Check::kChecksum) return {ByteOf(Checksum(data), 0)};
  if (check == Check::kCrc16) {
    const uint16_t crc = Crc16(data);
    return {ByteOf(crc, 1), ByteOf(crc, 0)};
  }
  const uint32_t crc = Crc32(data);
  return {ByteOf(crc, 0), ByteOf(crc, 1), ByteOf(crc, 2), ByteOf(crc, 3)};
}
