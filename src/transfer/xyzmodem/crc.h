// The checks of XModem, YModem and ZModem.
#pragma once

#include <cstdint>
#include <string_view>

// To go on from an earlier result, pass it as `crc`: the result is that of both pieces of data together.
uint16_t Crc16(std::string_view data, uint16_t crc = 0);  // CRC-16/XMODEM
uint32_t Crc32(std::string_view data, uint32_t crc = 0);

uint8_t Checksum(std::string_view data);
