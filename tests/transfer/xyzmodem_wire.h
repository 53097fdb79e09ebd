// What the far side of XModem, YModem and ZModem puts on the line, and what it makes of ours. It shares the names with
// the engine, but no code. It includes no Windows header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "transfer/xyzmodem/wire.h"

inline std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

inline const std::string kAck = Byte(ACK), kNak = Byte(NAK), kEot = Byte(EOT), kCancel(10, CAN);

inline std::string LittleEndian(uint32_t value) {
  return Byte(value) + Byte(value >> 8) + Byte(value >> 16) + Byte(value >> 24);
}

inline uint32_t BitwiseCrc32(std::string_view data) {
  uint32_t crc = UINT32_MAX;
  for (const uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

inline std::string CheckOf(std::string_view data, Check check) {
  if (check == Check::kCrc32) return LittleEndian(BitwiseCrc32(data));
  unsigned sum = 0;
  uint16_t crc = 0;
  for (const uint8_t byte : data) {
    sum += byte;
    crc ^= byte << 8;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1;
  }
  return check == Check::kChecksum ? Byte(sum) : Byte(crc >> 8) + Byte(crc);
}

// ---- XModem and YModem ----

inline std::string Block(int number, std::string data, Check check = Check::kCrc16, char filler = kFiller) {
  data.resize(data.size() > kShortBlock ? kLongBlock : kShortBlock, filler);
  return Byte(data.size() == kLongBlock ? STX : SOH) + Byte(number) + Byte(~number) + data + CheckOf(data, check);
}

inline std::string NameBlock(const std::string& name, const std::string& fields = "") {
  return Block(0, name + '\0' + fields, Check::kCrc16, '\0');
}

// ---- ZModem ----

constexpr uint32_t Flags(uint32_t zf0, uint32_t zf1 = 0) { return zf0 << 24 | zf1 << 16; }

// Every control character, which suits any receiver.
inline std::string Escaped(std::string_view data) {
  std::string line;
  for (const char byte : data) line += byte & 0x60 ? Byte(byte) : Byte(ZDLE) + Byte(byte ^ 0x40);
  return line;
}

inline std::string HexHeader(int type, uint32_t position = 0) {
  const std::string body = Byte(type) + LittleEndian(position);
  std::string line = "**" + Byte(ZDLE) + "B";
  for (const uint8_t byte : body + CheckOf(body, Check::kCrc16)) {
    line += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
  }
  return line + "\r\x8A" + (type == ZACK || type == ZFIN ? "" : Byte(XON));
}

inline std::string BinaryHeader(int type, uint32_t position = 0, Check check = Check::kCrc16) {
  const std::string body = Byte(type) + LittleEndian(position);
  return "*" + Byte(ZDLE) + (check == Check::kCrc32 ? "C" : "A") + Escaped(body + CheckOf(body, check));
}

inline std::string LongHeader(int type, const std::string& bytes) {
  const std::string body = Byte(type) + bytes;
  return "*" + Byte(ZDLE) + "a" + Escaped(Byte(static_cast<int>(bytes.size())) + body + CheckOf(body, Check::kCrc16));
}

inline std::string Subpacket(const std::string& data, int end, Check check = Check::kCrc16) {
  return Escaped(data) + Byte(ZDLE) + Byte(end) + Escaped(CheckOf(data + Byte(end), check));
}

inline std::string Offer(const std::string& name, const std::string& fields = "", uint32_t flags = 0) {
  return BinaryHeader(ZFILE, flags) + Subpacket(name + '\0' + fields + '\0', ZCRCW);
}

// The rest of a file in one subpacket, and its end.
inline std::string LastData(const std::string& data, uint32_t position = 0) {
  return BinaryHeader(ZDATA, position) + Subpacket(data, ZCRCE) + BinaryHeader(ZEOF, position + data.size());
}

// Reads a line of well-formed frames as words: "ZDATA:0" for a header and its position, "1024G" for a subpacket's
// length and end, "bad" after a wrong CRC, and "cancel".
class FrameReader {
 public:
  explicit FrameReader(std::string_view line) : m_line(line) {
    while (!m_line.empty()) {
      if (m_line.starts_with(kCancel)) {
        Add("cancel");
        m_line.remove_prefix(kCancel.size());
      } else if (Take() == ZPAD && m_line.starts_with(ZDLE)) {
        ReadFrame();
      }
    }
  }

  std::string words;
  std::vector<std::string> subpackets;

 private:
  void Add(const std::string& word) { words += (words.empty() ? "" : " ") + word; }

  int Take() {
    const uint8_t byte = m_line.at(0);
    m_line.remove_prefix(1);
    return byte;
  }

  int TakeEscaped() {
    const int byte = Take();
    if (byte != ZDLE) return byte;
    const int code = Take();
    return IsFrameEnd(code | kMarkBit) ? code | kMarkBit : code == 'm' ? 0xFF : code ^ 0x40;
  }

  std::string TakeBytes(size_t count, bool isHex = false) {
    std::string bytes;
    while (bytes.size() < count) {
      bytes += Byte(isHex ? std::stoi(std::string{char(Take()), char(Take())}, nullptr, 16) : TakeEscaped());
    }
    return bytes;
  }

  void TakeCheck(const std::string& data, Check check, bool isHex = false) {
    const std::string expected = CheckOf(data, check);
    if (TakeBytes(expected.size(), isHex) != expected) Add("bad");
  }

  void ReadFrame() {
    Take();
    const int kind = Take();
    const Check check = kind == 'C' ? Check::kCrc32 : Check::kCrc16;
    const std::string body = TakeBytes(5, kind == 'B');
    uint32_t position = 0;
    for (int index = 4; index > 0; --index) position = position << 8 | static_cast<uint8_t>(body[index]);
    const int type = body[0];
    const bool hasPosition = type == ZACK || type == ZRPOS || type == ZDATA || type == ZEOF || type == ZCRC;
    Add(FrameName(type) + (hasPosition ? ":" + std::to_string(position) : ""));
    TakeCheck(body, check, kind == 'B');
    if (kind == 'B') m_line.remove_prefix(type == ZACK || type == ZFIN ? 2 : 3);

    bool goesOn = type == ZFILE || type == ZDATA || type == ZSINIT || type == ZCOMMAND;
    while (goesOn && !m_line.starts_with(kCancel)) {
      std::string& data = subpackets.emplace_back();
      int end = TakeEscaped();
      for (; !IsFrameEnd(end); end = TakeEscaped()) data += Byte(end);
      Add((type == ZDATA ? std::to_string(data.size()) : "") + "EGQW"[end - ZCRCE]);
      TakeCheck(data + Byte(end), check);
      goesOn = end == ZCRCG || end == ZCRCQ;
    }
  }

  std::string_view m_line;
};
