// The bytes and numbers of XModem, YModem and ZModem, under the names that the protocols give them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum ControlByte {
  SOH = 0x01,
  STX = 0x02,
  EOT = 0x04,
  ACK = 0x06,
  XON = 0x11,
  XOFF = 0x13,
  NAK = 0x15,
  CAN = 0x18,
  kFiller = 0x1A,  // fills up the last block, and ends a text file
  kWantCrc = 'C',
  kWantStreaming = 'G',
  ZPAD = '*',
  ZDLE = CAN,
};

inline constexpr int kParityBit = 0x80;
inline constexpr size_t kShortBlock = 128;
inline constexpr size_t kLongBlock = 1024;
inline constexpr size_t kAttentionLength = 32;
// A ZModem peer's cancel: this many CANs in a row. The escape character is a CAN too.
inline constexpr int kCansThatCancel = 5;

// What a read gives in place of a byte, a block number or a frame type.
enum ReadFailure {
  kLineError = -1,
  kTimedOut = -2,
  kPortClosed = -3,
  kTooMuchGarbage = -4,
  kEndOfBlocks = -10,
};

enum FrameType {
  ZRQINIT,
  ZRINIT,
  ZSINIT,
  ZACK,
  ZFILE,
  ZSKIP,
  ZNAK,
  ZABORT,
  ZFIN,
  ZRPOS,
  ZDATA,
  ZEOF,
  ZFERR,
  ZCRC,
  ZCHALLENGE,
  ZCOMPL,
  ZCAN,
  ZFREECNT,
  ZCOMMAND,
  ZSTDERR,
};

// The letter that ends a data subpacket, with a mark that sets it apart from a data byte.
inline constexpr int kMarkBit = 0x100;
enum FrameEnd {
  ZCRCE = kMarkBit | 'h',  // a header follows
  ZCRCG = kMarkBit | 'i',  // more data follows
  ZCRCQ = kMarkBit | 'j',  // more data follows; wants ZACK
  ZCRCW = kMarkBit | 'k',  // a header follows; wants ZACK
  kFiveCans = kMarkBit | CAN,
};

constexpr bool IsFrameEnd(int value) { return value >= ZCRCE && value <= ZCRCW; }

// Where a header's flags lie. A position takes the same four bytes, least significant first.
enum FlagIndex { ZF3, ZF2, ZF1, ZF0 };

// ZF0 of ZRINIT. ZSINIT has ESCCTL too.
enum ReceiverFlag { CANFDX = 0x01, CANOVIO = 0x02, CANFC32 = 0x20, ESCCTL = 0x40 };

// ZF0 of ZFILE.
enum Conversion { kNoConversion, ZCBIN, ZCNL, ZCRESUM };

// ZF1 of ZFILE: what becomes of a file that the receiver has already.
enum Management {
  kNoManagement,
  ZMNEWL,  // replaced by a newer or longer one
  ZMCRC,   // by one with another CRC
  ZMAPND,  // appended to
  ZMCLOB,  // replaced
  ZMNEW,   // by a newer one
  ZMDIFF,  // by a different one
  ZMPROT,  // kept
  ZMMASK = 0x1F,
  ZMSKNOLOC = 0x80,  // a file that the receiver does not have is skipped
};

using HeaderBytes = std::array<uint8_t, 4>;

constexpr HeaderBytes FlagHeader(uint8_t zf0, uint8_t zf1 = 0, uint8_t zf2 = 0) { return {0, zf2, zf1, zf0}; }

// For the log.
const char* FrameName(int type);

enum class Check { kChecksum, kCrc16, kCrc32 };

// The bytes that follow the data on the line, before any escaping.
std::string CheckBytes(Check check, std::string_view data);
