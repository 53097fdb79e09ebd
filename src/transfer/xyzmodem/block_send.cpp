// Sending with XModem and YModem.
#include <utility>

#include "transfer/xyzmodem/zmodem.h"

namespace {

constexpr int kBlockAttempts = 6;
constexpr int kEndOfFileAttempts = 5;

constexpr int kWaitForReceiver = 800;
constexpr int kWaitForSecondCan = 20;
// A receiver answers as soon as a block is in. This covers a block's own time on the line down to 4,800 bits/s, and a
// busy machine.
constexpr int kWaitForAnswerAfterCancel = 30;

// Up to here, short blocks carry the rest of a file with less filler than one long block.
constexpr int64_t kMostInShortBlocks = kLongBlock - kShortBlock;

constexpr bool IsStartRequest(int byte) { return byte == NAK || byte == kWantCrc || byte == kWantStreaming; }

}  // namespace

bool CZModem::WaitForReceiverStart() {
  m_isFirstBlock = true;
  // Also for a receiver that talks without end and never asks.
  const TimeLimit limit(m_transfer, Milliseconds(kWaitForReceiver));
  for (m_lastByte = 0; !IsAborted();) {
    int byte = LatestStartRequest(ReadByte(kWaitForReceiver));
    // ZRINIT is a hexadecimal header, which starts with two of these.
    if (byte == ZPAD) return AwaitReceiverInit();
    // A receiver that had asked for a CRC is not starting anew: it has missed a block that we did not wait for.
    if (byte == NAK && m_isStreaming && m_blockCheck == Check::kCrc16) return false;
    if (IsStartRequest(byte)) {
      m_blockCheck = byte == NAK ? Check::kChecksum : Check::kCrc16;
      // Only a receiver that asks with G takes a stream; any other answers each block, and would lose the rest.
      m_isStreaming = byte == kWantStreaming;
      return true;
    }
    if (byte < 0 || !limit.MayWait()) {
      Trace("Timeout waiting for ZRINIT");
      return false;
    }
    if (byte == CAN) byte = ReadByte(kWaitForSecondCan);
    if (std::exchange(m_lastByte, byte) == CAN && byte == CAN) {
      Trace("Received cancelation while waiting to send a file");
      return false;
    }
  }
  return false;
}

// A receiver that was started early has asked several times. Taken for answers to the first block, those requests
// would put every later answer one block out of step.
int CZModem::LatestStartRequest(int request) {
  while (IsStartRequest(request) && IsStartRequest(PeekByte(0))) request = ReadByte(0);
  return request;
}

bool CZModem::AwaitDataRequest() {
  const TimeLimit limit(m_transfer, Milliseconds(m_timeOut));
  int byte = 0;
  while (byte >= 0 && byte != CAN && !IsStartRequest(byte)) {
    byte = limit.MayWait() ? LatestStartRequest(ReadByte(m_timeOut)) : kTimedOut;
  }
  if (byte == kWantCrc || byte == kWantStreaming) m_blockCheck = Check::kCrc16;
  if (byte == CAN) ShowStatus("Receiver Cancelled");
  return byte != CAN;
}

bool CZModem::wctx(int64_t size) {
  m_isFirstBlock = true;
  Trace("wctx:file length=%ld", static_cast<long>(size));
  if (!AwaitDataRequest()) return false;
  const bool isSent = SendBlocks(size);
  // That of the last block, which no block follows.
  ReportSentBlock();
  if (!isSent) return false;
  m_outgoing.stream.reset();
  // The receiver would take the filler of a file that has shrunk for the bytes that it was promised.
  if (m_hasFileHeaders && m_outgoing.position < size) return false;
  return SendEndOfFile();
}

// All of the file, or false.
bool CZModem::SendBlocks(int64_t size) {
  for (uint8_t number = 1;; ++number) {
    const bool isShort = m_hasShortBlocksOnly || size - m_outgoing.position <= kMostInShortBlocks;
    const size_t length = isShort ? kShortBlock : kLongBlock;
    const std::optional<size_t> count = IsAborted() ? std::nullopt : ReadBlock(length);
    if (!count) return false;
    if (*count == 0) return true;
    if (!SendBlock(m_data, number)) return false;
    m_outgoing.position += static_cast<int32_t>(*count);
    m_unreportedBlock = length;
  }
}

// Each block is reported once the next is on the line: the line would stand idle during the report. False when there
// was nothing to report.
bool CZModem::ReportSentBlock() {
  if (m_unreportedBlock == 0) return false;
  xfSetProgress(m_transfer, m_outgoing.position, static_cast<int>(std::exchange(m_unreportedBlock, 0)));
  ShowStatus("");
  return true;
}

// Into m_data, filled up. Returns how much of it is the file's.
std::optional<size_t> CZModem::ReadBlock(size_t length) {
  if (!ReadSendFile(length)) return {};
  const size_t count = m_data.size();
  m_data.resize(length, kFiller);
  return count;
}

bool CZModem::SendBlock(std::string_view data, int number) {
  for (int attempt = 0; attempt < kBlockAttempts && !IsAborted(); ++attempt) {
    PutByte(data.size() == kLongBlock ? STX : SOH);
    PutByte(number);
    PutByte(~number);
    SendRaw(data);
    SendRaw(CheckBytes(m_blockCheck, data));
    const bool hasLeft = PutOnLine();
    if (ReportSentBlock() && IsAborted()) return AwaitAnswerAfterCancel();
    if (!hasLeft && !IsAborted()) return FailOnLineTakingNothing();

    const int answer = m_isStreaming ? TakeStreamingAnswer() : AwaitBlockAnswer();
    if (answer == ACK) {
      m_isFirstBlock = false;
      return true;
    }
    if (answer == CAN) {
      ShowStatus("Receiver cancelled");
      return false;
    }
    // The cancel cut the wait short, and the receiver has yet to answer.
    if (answer < 0 && IsAborted()) return AwaitAnswerAfterCancel();
    if (answer == NAK) ShowStatus("Receive did not receive sector correctly");
    if (m_isStreaming) return false;
  }
  if (!IsAborted()) ShowStatus("Retry count exceeded");
  return false;
}

// After a cancel that came while a block, or the end of the file, was on the line or unanswered. Many receivers drop
// what follows a block as closely as the cancel would, and a busy one drops all that has come by the time it is done
// with the block: they would never hear it. It goes once the receiver has answered and waits for what comes next. A
// missing answer is no time-out here. Always false.
bool CZModem::AwaitAnswerAfterCancel() {
  const CancelHold hold(m_transfer, Milliseconds(kWaitForAnswerAfterCancel));
  ReadByte(kWaitForAnswerAfterCancel);
  return false;
}

// Sends the output and waits until it has left. A stream, which waits for no answer, would otherwise go on to the next
// block and the next flush on a line that takes nothing.
bool CZModem::PutOnLine() {
  if (!m_output.empty()) xfSendBlock(m_transfer, std::exchange(m_output, {}));
  while (!xfFlushOutput(m_transfer)) {
    if (IsAborted() || !xfAwaitLineTaking(m_transfer, Milliseconds(m_timeOut))) return false;
  }
  return true;
}

bool CZModem::FailOnLineTakingNothing() {
  ShowStatus("Time out waiting for the line to take data");
  return false;
}

// ACK, NAK, CAN or a ReadFailure.
int CZModem::AwaitBlockAnswer() {
  int byte = ReadByte(m_timeOut);
  if (byte == ACK) return ACK;
  if (byte == kWantCrc && m_isFirstBlock) m_blockCheck = Check::kCrc16;
  if (byte == kTimedOut) {
    if (!IsAborted()) ShowStatus("Time out waiting for acknowledgement");
  } else if (byte != NAK && byte != kWantCrc) {
    ShowStatus("Line noise detected waiting for acknowledgement");
  }
  // After noise an ACK is not believed: the receiver will ask again, within the time of an answer.
  const TimeLimit limit(m_transfer, Milliseconds(m_timeOut));
  while (byte >= 0 && byte != NAK && byte != kWantCrc) {
    if (!limit.MayWait()) return kTimedOut;
    const int previous = std::exchange(byte, ReadByte(m_timeOut));
    if (previous == CAN && byte == CAN) return CAN;
  }
  return byte < 0 ? byte : NAK;
}

// Does not wait. ACK unless the receiver has complained, since a streamed block cannot be repeated.
int CZModem::TakeStreamingAnswer() {
  // What follows block 0 is the request for the data, or after the last one the host's. Only what has come so far is
  // looked at, or a receiver that talks without end would hold up the file.
  for (int waiting = xfInCount(m_transfer); !m_isFirstBlock && waiting > 0 && InputPending(); --waiting) {
    const int byte = ReadByte(0);
    if (byte == NAK || (std::exchange(m_lastByte, byte) == CAN && byte == CAN)) return byte;
  }
  return ACK;
}

bool CZModem::SendEndOfFile() {
  for (int attempt = 0; attempt < kEndOfFileAttempts && !IsAborted(); ++attempt) {
    PurgeInput();
    PutByte(EOT);
    if (!PutOnLine() && !IsAborted()) return FailOnLineTakingNothing();
    const int answer = ReadByte(m_timeOut);
    if (answer == ACK) return true;
    if (answer < 0 && IsAborted()) return AwaitAnswerAfterCancel();
  }
  ShowStatus("No acknowledgment for last sector");
  return false;
}
