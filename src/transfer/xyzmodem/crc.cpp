#include "transfer/xyzmodem/crc.h"

#include <array>
#include <numeric>

namespace {

constexpr uint16_t kPolynomial16 = 0x1021;
constexpr uint32_t kReflectedPolynomial32 = 0xEDB88320;

constexpr auto kTable16 = [] {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    uint16_t crc = byte << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ (crc & 0x8000 ? kPolynomial16 : 0);
    table[byte] = crc;
  }
  return table;
}();

constexpr auto kTable32 = [] {
  std::array<uint32_t, 256> table{};
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? kReflectedPolynomial32 : 0);
    table[byte] = crc;
  }
  return table;
}();

}  // namespace

uint16_t Crc16(std::string_view data, uint16_t crc) {
  for (const uint8_t byte : data) crc = (crc << 8) ^ kTable16[(crc >> 8) ^ byte];
  return crc;
}

uint32_t Crc32(std::string_view data, uint32_t crc) {
  crc = ~crc;
  for (const uint8_t byte : data) crc = (crc >> 8) ^ kTable32[(crc ^ byte) & 0xFF];
  return ~crc;
}

uint8_t Checksum(std::string_view data) { return std::accumulate(data.begin(), data.end(), 0U); }
