// Receiving with XModem and YModem.
#include <algorithm>

#include "transfer/xyzmodem/zmodem.h"

namespace {

constexpr int kMostBlockErrors = 5;
// Of the previous file, which the sender repeats while it misses our answer.
constexpr int kMostRepeatedEnds = 10;

constexpr int kWaitForByte = 10;
constexpr int kSilence = 1;
constexpr int kWaitForHeaderBlock = 100;
constexpr int kWaitForBlock = 50;
constexpr int kWaitForRepeatedBlock = 40;
// A sender may have to go to its disk for the first block, and again after each 128.
constexpr int kWaitForBlockFromDisk = 130;
constexpr int kBlocksPerDiskAccess = 128;

}  // namespace

bool CZModem::ReceiveSingleFile() {
  m_incoming = {};
  xfBeginReceiveFile(m_transfer, m_incoming.path, m_incoming.path);
  m_incoming.stream = m_transfer.files.Open(m_incoming.path, OpenMode::kCreate).file;
  return m_incoming.stream && ReceiveBlocks();
}

bool CZModem::ReceiveBatch() {
  while (ReceiveBatchHeader()) {
    const FileHeader header = ParseFileHeader(m_data);
    if (header.name.empty()) return true;
    if (ProcessFileHeader(header) != 0 || !ReceiveBlocks()) break;
  }
  return false;
}

bool CZModem::ReceiveBatchHeader() {
  PurgeInput();
  ShowStatus("Receiving filename...");
  for (int ends = 0; ends < kMostRepeatedEnds; ++ends) {
    m_isFirstBlock = true;
    SendAtOnce(StartRequest());
    const int number = ReceiveBlock(kWaitForHeaderBlock);
    if (number != 0 && number != kEndOfBlocks) return false;
    SendAtOnce(ACK);
    if (number == 0) return true;
    // The end of the previous file again: the sender missed our answer. It tries only so often, and a line that
    // carries nothing else must not hold the transfer.
    ReadByte(kWaitForByte);
  }
  ShowStatus("Synchronization error");
  return false;
}

bool CZModem::ReceiveBlocks() {
  m_isFirstBlock = true;
  ShowStatus("Receiving data...");
  if (!IsAborted()) SendAtOnce(StartRequest());
  for (uint8_t last = 0; !IsAborted();) {
    const int number = ReceiveBlock(last % kBlocksPerDiskAccess == 0 ? kWaitForBlockFromDisk : kWaitForBlock);
    if (number == static_cast<uint8_t>(last + 1)) {
      const int64_t stored = m_transfer.receivePosition;
      if (!StoreBlock() || IsAborted()) break;
      ++last;
      // The line stands idle until this answer, so the reports come after it.
      SendAtOnce(ACK);
      xfSetProgress(m_transfer, m_transfer.receivePosition, static_cast<int>(m_transfer.receivePosition - stored));
      ShowStatus("Receiving data...");
    } else if (number == last) {
      ShowStatus("Received duplicate sector");
      SendAtOnce(ACK);
    } else if (number == kEndOfBlocks) {
      return FinishBlocks();
    } else if (number == kLineError) {
      ShowStatus("Transfer error");
      return false;
    } else {
      ShowStatus("Synchronization error");
      break;
    }
  }
  return AbandonBlocks();
}

// Without a size there is no telling the filler from the file, so it is kept.
bool CZModem::StoreBlock() {
  const int64_t bytesLeft = m_incoming.header.size.value_or(INT64_MAX) - m_transfer.receivePosition;
  return StoreData(std::string_view(m_data).substr(0, std::min<int64_t>(bytesLeft, kLongBlock)), false);
}

bool CZModem::FinishBlocks() {
  if (m_transfer.receivePosition < m_incoming.header.size.value_or(0)) {
    ShowStatus("Transfer error");
    return AbandonBlocks();
  }
  if (!CloseReceiveFile()) return AbandonBlocks();
  SendAtOnce(ACK);
  xfFileDone(m_transfer);
  ShowStatus("File transferred successfully");
  return true;
}

// Always false.
bool CZModem::AbandonBlocks() {
  m_incoming.stream.reset();
  xfFileSkipped(m_transfer);
  return false;
}

int CZModem::ReceiveBlock(int firstWait) {
  int wait = firstWait;
  m_lastByte = 0;
  for (int errors = 0; errors < kMostBlockErrors && !IsAborted(); ++errors) {
    const int start = ReadByte(wait);
    if (start == EOT) return kEndOfBlocks;
    if (start == CAN) {
      if (m_lastByte == CAN) return FailWithStatus("Sender cancelled");
      m_lastByte = CAN;
      continue;
    }
    if (start == SOH || start == STX) {
      const int number = ReadBlockBody(start == STX ? kLongBlock : kShortBlock);
      if (number >= 0) return number;
    } else if (start != kTimedOut) {
      ShowStatus("Line noise detected: Unexpected sector type");
    } else if (!m_isFirstBlock) {
      ShowStatus("Timeout waiting for sector");
    }

    m_lastByte = 0;
    if (!DropInputUntilSilence(wait)) return kLineError;
    SendAtOnce(m_isFirstBlock ? StartRequest() : NAK);
    if (!m_isFirstBlock) wait = kWaitForRepeatedBlock;
  }
  if (IsAborted()) ShowStatus("User canceled");
  SendCancel();
  return kLineError;
}

int CZModem::ReadBlockBody(size_t length) {
  constexpr size_t kNumberLength = 2;
  xfExpect(m_transfer, kNumberLength + length + CheckBytes(m_blockCheck, {}).size());
  const int number = ReadByte(kWaitForByte);
  const int complement = ReadByte(kWaitForByte);
  if (number + complement != UINT8_MAX) return FailWithStatus("Line noise detected: invalid sector number");
  if (!ReadBytes(m_data, length)) return FailWithStatus("Timeout waiting for sector");

  const std::string expected = CheckBytes(m_blockCheck, m_data);
  std::string check;
  if (!ReadBytes(check, expected.size())) return FailWithStatus("Timeout waiting for sector");
  if (check != expected) return FailWithStatus("Line noise detected");
  m_isFirstBlock = false;
  return number;
}

bool CZModem::ReadBytes(std::string& bytes, size_t count) {
  for (bytes.clear(); bytes.size() < count;) {
    const int byte = ReadByte(kWaitForByte);
    if (byte < 0) return false;
    bytes += static_cast<char>(byte);
  }
  return true;
}

// False when the port was closed. A line that never falls silent gets as long as a block would have had.
bool CZModem::DropInputUntilSilence(int longest) {
  return xfDropInput(m_transfer, Milliseconds(kSilence), Milliseconds(longest));
}
