// Sending with ZModem: the session, and the offer of each file.
#include <algorithm>

#include "transfer/xyzmodem/crc.h"
#include "transfer/xyzmodem/zmodem.h"

namespace {

constexpr int kReceiverInitAttempts = 10;
constexpr int kSessionInitAttempts = 20;
constexpr int kFileHeaderAttempts = 10;
constexpr int kCommandAttempts = 10;

constexpr int kWaitForSecondHeader = 50;

constexpr int kHasEscapeMap = 0x10;  // in ZF1 of ZRINIT
// This lies beyond the four bytes of an ordinary header, so the map needs one of the kinds with a
// length byte. ReceiveHeader clears m_header first, so bytes that a shorter header lacks read as
// zero.
constexpr size_t kEscapeMapIndex = 9;
constexpr size_t kSmallestBuffer = 32;

// Keeps a block to a few seconds on the line.
size_t BlockLengthFor(int lineSpeed, size_t otherwise) {
  // A speed of 2400 gives half a long block and 1200 a quarter. At exactly 300 the caller's length
  // stands, and anything lower, zero included, gets the long block.
  if (lineSpeed > 2400 || lineSpeed < 300) return kLongBlock;
  if (lineSpeed > 1200) return kLongBlock / 2;
  return lineSpeed > 300 ? kLongBlock / 4 : otherwise;
}

}  // namespace

// ---- The session ----

bool CZModem::AwaitReceiverInit() {
  ShowStatus("Initiating protocol...");
  for (int attempt = 0; attempt < kReceiverInitAttempts; ++attempt) {
    const int type = ReceiveHeader();
    // ReceiveHeader reports an abort by the user as kTimedOut too, so either ends the wait at
    // once.
    if (type == kTimedOut || type == ZCAN) return false;
    // The order matters: SendSessionInit looks at the flags that AcceptReceiverInit has just
    // stored.
    if (type == ZRINIT) return AcceptReceiverInit() && SendSessionInit();
    if (type == ZCHALLENGE) {
      SendHexHeader(ZACK, SetHeaderPosition(GetHeaderPosition()));
    } else if (type == ZCOMMAND) {
      SendHexHeader(ZRQINIT);
    } else if (type != ZRQINIT || m_header.bytes[ZF0] != ZCOMMAND) {
      SendHexHeader(ZNAK);
    }
  }
  return false;
}

bool CZModem::AcceptReceiverInit() {
  TakeReceiverFlags();
  // The buffer length is in the two low bytes, the flags above them. Header bytes 00 02 00 20 give
  // 0x0200, or 512. A length of 0, or one outside the range below, is replaced by kLongBlock.
  int length = GetHeaderPosition() & UINT16_MAX;
  Trace("Rxbuflen=%d Tframlen=%ld", length, static_cast<long>(m_options.frameLengthLimit));
  if (length < int{kSmallestBuffer} || length > int{kLongBlock}) {
    length = kLongBlock;
    Trace("Rxbuflen=%d", length);
  }
  m_receiverBufferLength = length = std::min(length, static_cast<int>(m_options.frameLengthLimit));
  Trace("Rxbuflen=%d", length);
  if (!m_outgoing.stream) return false;

  if (m_blockLength < kLongBlock) m_blockLength = BlockLengthFor(m_options.lineSpeed, m_blockLength);
  // Both caps come after the choice by line speed, so neither can be exceeded: a receiver buffer
  // of 256 and a limit of 128 leave at most 128. A limit of zero means none.
  m_blockLength = std::min(m_blockLength, m_receiverBufferLength);
  if (m_options.blockLengthLimit) m_blockLength = std::min(m_blockLength, m_options.blockLengthLimit);
  Trace("Rxbuflen=%d blklen=%d", length, static_cast<int>(m_blockLength));
  Trace("Txwindow = %u Txwspac = %d", 0U, 0);
  return true;
}

// True when the receiver now wants something escaped that was not before, so what was sent earlier
// may have been unreadable to it. If all controls were escaped already, nothing can be new. ESCCTL
// is only ever switched on here, while a new map replaces the old one.
bool CZModem::TakeReceiverFlags() {
  const bool escapedAll = m_options.escapesAllControls;
  const auto escaped = m_escapeMap;
  m_receiverFlags = m_header.bytes[ZF0];
  if (m_receiverFlags & ESCCTL) m_options.escapesAllControls = true;
  if (m_header.bytes[ZF1] & kHasEscapeMap) SetEscapeMap();
  return !escapedAll && (m_options.escapesAllControls || (m_escapeMap & ~escaped).any());
}

void CZModem::SetEscapeMap() {
  for (unsigned entry = 0; entry < m_escapeMap.size(); ++entry) {
    // Eight entries to a byte, lowest bit first: entry 10 is bit 2 of byte 10, and entry 32, which
    // SendEscaped uses for the rubout, is bit 0 of byte 13.
    m_escapeMap[entry] = m_header.bytes[kEscapeMapIndex + entry / 8] >> (entry % 8) & 1;
    if (m_escapeMap[entry]) Trace("Escaping %02x", entry);
  }
}

bool CZModem::SendSessionInit() {
  // A receiver that asked for the escaping itself need not be told of it.
  const bool escapesUnasked = m_options.escapesAllControls && !(m_receiverFlags & ESCCTL);
  if (m_options.ownAttention.empty() && !escapesUnasked) return true;

  ShowStatus("Initiating protocol...");
  std::string attention = m_options.ownAttention;
  // Brings the text to a fixed length, padding with NULs or cutting it off. The receiving side
  // drops the padding again in AcceptSessionInit.
  attention.resize(kAttentionLength, '\0');
  for (int attempt = 1; attempt <= kSessionInitAttempts && !IsAborted(); ++attempt) {
    Trace("Initializing upload...");
    if (m_options.escapesAllControls) {
      SendHexHeader(ZSINIT, FlagHeader(ESCCTL));
    } else {
      SendBinaryHeader(ZSINIT);
    }
    // The header must go first, as it sets the check used here: CRC-16 after a hex header, and
    // after a binary one CRC-32 if both sides want it.
    SendDataSubpacket(attention, ZCRCW);
    const int type = ReceiveHeader();
    if (type == ZACK || type == ZCAN) {
      Trace(type == ZACK ? "Initialization successful" : "Received ZCAN while initializing upload");
      return type == ZACK;
    }
    Trace("Error #%d while initializing upload", attempt);
  }
  return false;
}

// For as long as one answer may take: a receiver that talks without end never says goodbye.
void CZModem::SayGoodbye() {
  const TimeLimit limit(m_transfer, Milliseconds(m_timeOut));
  for (int type = ZRINIT; type != ZCAN && type != kTimedOut && type != kPortClosed && limit.MayWait();) {
    SendHexHeader(ZFIN);
    type = ReceiveHeader();
    if (type == ZFIN) {
      // This is what FinalGoodbye waits for on the other side. No answer follows, so the session
      // ends here.
      SendRaw("OO");
      return FlushOutput();
    }
  }
}

std::optional<int> CZModem::SendRemoteCommand(std::string_view command) {
  m_timeOut = kSenderTimeOut;
  for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
    SendBinaryHeader(ZCOMMAND);
    SendDataSubpacket(std::string(command) + '\0', ZCRCW);
    // A ZRINIT with no new wishes is passed over. One that wants more escaped ends the inner loop,
    // and the command goes out again with that escaping.
    int type = ReceiveHeader();
    while (type == ZRINIT && !TakeReceiverFlags()) type = ReceiveHeader();
    if (type == ZCOMPL) {
      // Read before the goodbye, whose ReceiveHeader calls overwrite m_header.
      const int status = GetHeaderPosition();
      SayGoodbye();
      return status;
    }
    if (type != ZNAK && type != kLineError && type != ZRINIT) break;
  }
  return {};
}

// ---- A file ----

CZModem::Outcome CZModem::SendFileHeader(const std::string& block) {
  ShowStatus("Sending filename...");
  for (int attempt = 0; attempt < kFileHeaderAttempts; ++attempt) {
    Trace("Sending filename %s", block.c_str());
    if (IsAborted()) break;
    ++m_outgoing.offerCount;
    SendBinaryHeader(ZFILE, FlagHeader(m_localConversion, m_options.management, m_options.transport));
    SendDataSubpacket(block, ZCRCW);
    if (const std::optional<Outcome> outcome = AwaitFileAnswer()) return *outcome;
  }
  return Outcome::kFailed;
}

// Nothing when the file has to be offered again.
std::optional<CZModem::Outcome> CZModem::AwaitFileAnswer() {
  for (;;) {
    switch (const int type = ReceiveHeader()) {
      case kTimedOut:
      case ZABORT:
      case ZFIN:
      case ZCAN:
        Trace("Received %s for pathname", FrameName(type));
        return Outcome::kFailed;
      case kLineError:
      case ZNAK:
        return {};
      case ZRINIT:
        // A receiver that wants more escaped than the offer was could not read it. Any other has probably crossed the
        // offer, and its answer is still to come.
        if (TakeReceiverFlags() || !SkipToHeader()) return {};
        break;
      case ZSKIP:
      case ZFERR:
        return Outcome::kSkipped;
      case ZRPOS:
        // The receiver chooses where to start, so a position above zero resumes a file. The
        // outcome of the whole transfer becomes the answer to the offer.
        return SendFileData(GetHeaderPosition());
      case ZCRC:
        SendBinaryHeader(ZCRC, SetHeaderPosition(CrcOfFileStart(GetHeaderPosition())));
        // The receiver has yet to decide, so its ZRPOS or ZSKIP is awaited in the same loop.
        break;
      default:
        Trace("Received %d frame type for pathname", type);
        return {};
    }
  }
}

bool CZModem::SkipToHeader() {
  const TimeLimit limit(m_transfer, Milliseconds(kWaitForSecondHeader));
  int byte = PeekByte(kWaitForSecondHeader);
  // Peeking leaves the ZPAD in place for ReceiveHeader. After a hex ZRINIT the trailing XON is
  // still unread: it is dropped here, and if no pad follows in time the file is offered again. The
  // limit also stops a line that keeps sending other bytes.
  for (; byte >= 0 && byte != ZPAD && limit.MayWait(); byte = PeekByte(kWaitForSecondHeader)) ReadByte(0);
  return byte == ZPAD;
}

uint32_t CZModem::CrcOfFileStart(int32_t length) {
  Trace("CRC32 on %ld bytes", long{length});
  // The sum has to start at the first byte. Without seeking, all ones go out in place of a
  // checksum.
  if (!m_options.maySeek || !m_outgoing.stream->Seek(0)) return UINT32_MAX;

  uint32_t crc = 0;
  for (int32_t done = 0; done < length && !IsAborted();) {
    // The last piece is shortened to fit: 2500 bytes in blocks of 1024 are read as 1024, 1024 and
    // 452. If the file ends early, the sum covers what was read. The pieces pass through m_data
    // and replace what it held.
    if (!ReadSendFile(std::min<size_t>(m_blockLength, length - done)) || m_data.empty()) break;
    crc = Crc32(m_data, crc);
    done += static_cast<int32_t>(m_data.size());
    const unsigned long beforeInversion = crc ^ UINT32_MAX;
    Trace("bytcnt=%ld crc=%08lX", long{done}, beforeInversion);
  }
  return crc;
}
