// The record of one running transfer. It belongs to the transfer's thread.
#pragma once

#include <climits>
#include <cstdint>
#include <string>

#include "transfer/kermit/kermit_state.h"
#include "transfer/transfer_files.h"

enum TransferProtocol {
  kProtocolXModem = 0,
  kProtocolXModemCrc = 1,
  kProtocolXModem1K = 2,
  kProtocolYModem = 3,
  kProtocolYModemG = 4,
  kProtocolZModem = 5,
  kProtocolKermit = 6,
};

enum TransferDirection { kNoTransfer = 0, kUpload = 1, kDownload = 2 };

inline constexpr int64_t kUnknownSize = 2'000'000'000;
// Hosts and ZModem count a file's bytes in 32 signed bits.
inline constexpr int64_t kLargestFile = INT32_MAX;

class TransferEnvironment;
class CancelHold;

struct _TRANSFER {
  // For the engines.
  TransferEnvironment& environment;  // only through the services
  TransferFileSystem& files;
  int protocol = kProtocolXModem;
  int direction = kNoTransfer;
  int64_t ProgressBytes = 0;    // as last reported
  int64_t receivePosition = 0;  // includes what a resumed file already had
  bool hasError = false;        // a file failed: the far side gets the cancel sequence, and the transfer fails
  std::string farewell{};       // this side's end in the words of the protocol, which the cancel sends first
  // The farewell went at once: the cancel must not cut it short.
  bool hasQueuedFarewell = false;
  // The far side has finished the transfer: a cancel would reach nobody.
  bool hasFarSideEnded = false;
  KermitState kermit{};
  // By the far side, which may have sent more than its request: what waits in the input at the start is not stray.
  bool isRequestedByFarSide = false;

  // The services' own.
  int64_t totalSize = 0;
  uint32_t startTick = 0;
  std::string readAhead{};  // goes back to the port when the transfer ends
  size_t readAheadUsed = 0;
  size_t expected = 0;  // bytes that are known to follow those
  size_t foreseen = 0;  // and that are likely to follow those
  // The innermost hold of a cancel, whose deadline bounds every wait.
  const CancelHold* cancelHold = nullptr;
  // What was last seen waiting to go, and when the line last took some of it or had nothing to take.
  int lastOutCount = INT_MAX;
  uint32_t outputMovedAt = 0;
};

inline _TRANSFER InitTransfer(TransferEnvironment& environment, TransferFileSystem& files) {
  return {.environment = environment, .files = files};
}
