// Receiving with ZModem.
#include "platform/format.h"
#include "transfer/xyzmodem/zmodem.h"

namespace {

constexpr int kNegotiationRounds = 15;
constexpr int kNoZModemAnswer = 0;
// Failures since the last good subpacket.
constexpr int kErrorBudget = 20;

constexpr int kGoodbyeRounds = 3;
constexpr int kWaitForGoodbye = 100;
constexpr int kWaitForRestOfGoodbye = 10;

// The frame ends have consecutive codes in the order E, G, Q, W, so the distance from ZCRCE is the
// index: ZCRCQ gives 2, hence Q. Other values would index outside the text, so ReceiveDataFrame
// tests for a frame end first.
constexpr char FrameEndLetter(int end) { return "EGQW"[end - ZCRCE]; }

}  // namespace

bool CZModem::ReceiveSession() {
  bool received = false;
  if (!m_hasFileHeaders) {
    received = ReceiveSingleFile();
  } else if (const int type = NegotiateReceive(); type == kNoZModemAnswer) {
    // YModem cannot resume, and a ZFILE that never arrived whole has no say.
    m_localConversion = m_remoteConversion = kNoConversion;
    m_remoteManagement = ZMCLOB;
    received = ReceiveBatch();
  } else {
    // ZCOMPL here means that the sender said goodbye without offering a file, which counts as
    // success. kLineError makes the whole expression false, so the cancel below goes out.
    received = type == ZCOMPL || (type == ZFILE && ReceiveFiles());
  }
  if (!received) SendCancel();
  m_incoming = {};
  return received;
}

// ---- Between files ----

// ZFILE, ZCOMPL, kLineError or kNoZModemAnswer.
int CZModem::NegotiateReceive() {
  if (!m_triesZModem) return kNoZModemAnswer;
  Trace("Synchronizing");
  for (int round = 1; round <= kNegotiationRounds && !IsAborted(); ++round) {
    if (round > 1) Trace("Synchronize #%d", round);
    SendHexHeader(m_negotiationHeader,
                  FlagHeader(CANFDX | CANOVIO | CANFC32 | (m_options.escapesAllControls ? ESCCTL : 0)));
    // A ZSKIP goes out once, and later rounds invite with ZRINIT. ZFERR stays, because
    // AcceptFileOffer must still see it to recognise the same file offered again.
    if (m_negotiationHeader == ZSKIP) m_negotiationHeader = ZRINIT;
    if (const std::optional<int> result = AnswerSender()) return *result;
  }
  return kNoZModemAnswer;
}

// Nothing when it is time for the next round.
std::optional<int> CZModem::AnswerSender() {
  for (;;) {
    switch (ReceiveHeader()) {
      case ZSINIT:
        AcceptSessionInit();
        break;
      case ZFILE:
        if (AcceptFileOffer()) return ZFILE;
        // The same file has come again after a ZFERR, and leaving lets the next round send the
        // ZSKIP. After a broken offer the header is ZRINIT, the ZNAK is out, and the wait for the
        // repeated offer goes on here.
        if (m_negotiationHeader == ZSKIP) return {};
        break;
      case ZFIN:
        FinalGoodbye();
        return ZCOMPL;
      case ZFREECNT:
        SendHexHeader(ZACK, SetHeaderPosition(GetFreeSpace()));
        break;
      case ZCOMPL:
        break;
      case ZCAN:
      case ZCOMMAND:  // the far side runs nothing here
        return kLineError;
      default:
        return {};
    }
  }
}

void CZModem::AcceptSessionInit() {
  // Set before the subpacket is read, since ReadEscaped passes over bare control characters when
  // this is on.
  m_options.escapesAllControls = m_header.bytes[ZF0] & ESCCTL;
  if (ReceiveDataSubpacket(kAttentionLength) != ZCRCW) return SendHexHeader(ZNAK);
  // The text ends at the first NUL. Without one, find gives npos and substr keeps the whole.
  // UseErrorBudget sends it to interrupt a streaming sender.
  m_attention = m_data.substr(0, m_data.find('\0'));
  SendHexHeader(ZACK, SetHeaderPosition(1));
}

bool CZModem::AcceptFileOffer() {
  m_remoteConversion = m_header.bytes[ZF0];
  m_remoteManagement = m_header.bytes[ZF1];
  if (ReceiveDataSubpacket() != ZCRCW) {
    // A refusal that went before is not for this offer, which may be of another file.
    m_negotiationHeader = ZRINIT;
    SendHexHeader(ZNAK);
    return false;
  }
  const FileHeader offer = ParseFileHeader(m_data);
  // Some senders answer ZFERR by offering the file again, for ever. They all know ZSKIP.
  m_negotiationHeader = m_negotiationHeader == ZFERR && offer == m_offer ? ZSKIP : ZRINIT;
  // Kept both for the comparison with the next offer and for ReceiveFile, which works from it.
  m_offer = offer;
  return m_negotiationHeader == ZRINIT;
}

bool CZModem::ReceiveFiles() {
  int next = ZFILE;
  for (; next == ZFILE; next = NegotiateReceive()) {
    switch (ReceiveFile()) {
      case ZEOF:
        Trace("File downloaded successfully");
        xfFileDone(m_transfer);
        break;
      case ZSKIP:
        Trace("File download skipped");
        xfFileSkipped(m_transfer);
        break;
      case ZFERR:
        Trace("File downloaded failed");
        xfFileSkipped(m_transfer);
        // The batch goes on after this, so the session can still return true. This flag is what
        // remembers the failed file.
        m_transfer.hasError = true;
        break;
      default:
        return false;
    }
  }
  return next == ZCOMPL;
}

void CZModem::FinalGoodbye() {
  Trace("Final goodbye:");
  for (int round = 0; round < kGoodbyeRounds; ++round) {
    // An old O in the input would otherwise pass for the start of the sender's "OO".
    PurgeInput();
    SendHexHeader(ZFIN);
    const int byte = ReadByte(kWaitForGoodbye);
    if (byte == kPortClosed) return;
    if (byte == 'O') {
      ReadByte(kWaitForRestOfGoodbye);
      return Trace("Goodbye complete");
    }
  }
}

// ---- One file. Its steps return how the file ended, or nothing to ask again from the position reached ----

// ZEOF, ZSKIP, ZFERR or kLineError.
int CZModem::ReceiveFile() {
  // Zero accepts the file. A positive refusal is a frame type, which the next negotiation round
  // sends as its header. A negative one is an error code: there is nothing to send, and
  // ReceiveFiles ends the session.
  if (const int refusal = ProcessFileHeader(m_offer); refusal != 0) {
    if (refusal > 0) m_negotiationHeader = static_cast<FrameType>(refusal);
    return refusal;
  }
  ShowStatus("Receiving data...");
  m_errorBudget = kErrorBudget;
  while (!IsAborted()) {
    // Each pass asks the sender to go on from the position reached, so whatever a failure has lost
    // is sent again.
    SendHexHeader(ZRPOS, SetHeaderPosition(m_transfer.receivePosition));
    if (const std::optional<int> result = ReceiveFromPosition()) return *result;
  }
  return kLineError;
}

std::optional<int> CZModem::ReceiveFromPosition() {
  for (;;) {
    const int type = ReceiveHeader();
    const bool isInPlace = GetHeaderPosition() == m_transfer.receivePosition;
    switch (type) {
      case ZDATA:
        if (!isInPlace) return UseErrorBudget("Data has bad addr", nullptr, true);
        // An empty result differs from ZDATA too, so it also leaves, and ReceiveFile sends a new
        // ZRPOS. After ZDATA the next header is compared with the position as it is by then.
        if (const std::optional<int> result = ReceiveDataFrame(); result != ZDATA) return result;
        break;
      case ZEOF:
        // One at another position left before the sender had our ZRPOS.
        if (isInPlace) return FinishFile();
        break;
      case ZSKIP:
        // A time long past marks the file as incomplete for a later comparison.
        m_incoming.header.modified = 1;
        CloseReceiveFile();
        Trace("Sender SKIPPED file");
        ShowStatus("Sender skipped file...");
        return ZSKIP;
      case ZNAK:
        return UseErrorBudget("Receive file got ZNAK", nullptr, false);
      case kTimedOut:
        return UseErrorBudget("Receive file got timeout", "Timeout...", false);
      case kLineError:
        return UseErrorBudget("Persistent CRC or other ERROR", "Received line noise...", true);
      case ZFILE:
        Trace("Received out of sequence ZFILE...");
        // The offer's subpacket has to be read off the line, or the next header search would count
        // its bytes as garbage. Asking again with ZRPOS then answers the offer, at no cost to the
        // error budget.
        ReceiveDataSubpacket();
        return {};
      case ZCAN:
        return FailWithStatus("Sender cancelled");
      default:
        const std::string message = Format("ReceiveFile: Wrong header %d", type);
        Trace("%s", message.c_str());
        return UseErrorBudget(message.c_str(), "Received invalid header", false);
    }
  }
}

// ZDATA when the frame ended well, and a header comes next.
std::optional<int> CZModem::ReceiveDataFrame() {
  for (;;) {
    const int end = ReceiveDataSubpacket();
    if (end == kTimedOut) return UseErrorBudget("TIMEOUT", "Timeout receiving data...", false);
    if (end == kLineError) return UseErrorBudget("Persistent CRC or other ERROR", "Error receiving data...", true);
    if (end == ZCAN) {
      Trace("Sender CANcelled");
      return kLineError;
    }
    if (!IsFrameEnd(end)) return {};

    // Comes before the ZACK, which reports the position reached with this data included.
    if (!StoreData(m_data)) return kLineError;
    // SendHexHeader puts no XON after a ZACK, so it goes in front here and leaves with that
    // header's flush.
    if (end == ZCRCW) PutByte(XON);
    Trace("Receiving data... %d bytes, now at %d (%c)", static_cast<int>(m_data.size()),
          static_cast<int>(m_transfer.receivePosition), FrameEndLetter(end));
    ShowStatus("Receiving data");
    m_errorBudget = kErrorBudget;
    if (end == ZCRCQ || end == ZCRCW) {
      Trace("Sending a ZACK for CRC%c", FrameEndLetter(end));
      SendHexHeader(ZACK, SetHeaderPosition(m_transfer.receivePosition));
    }
    // ZCRCG and ZCRCQ leave the frame open. A frame of subpackets ending in G, Q and E takes three
    // passes, with one ZACK after the second, and returns here after the third.
    if (end == ZCRCE || end == ZCRCW) return ZDATA;
  }
}

std::optional<int> CZModem::UseErrorBudget(const char* endMessage, const char* status, bool interruptsSender) {
  // With a budget of 20, twenty failures in a row are forgiven and the twenty-first ends the file.
  // ReceiveDataFrame refills it after each stored subpacket, so a long file on a noisy line can
  // survive many more in total.
  if (--m_errorBudget < 0) {
    Trace("%s", endMessage);
    return kLineError;
  }
  if (interruptsSender) SendCommandString(m_attention);
  if (status) ShowStatus(status);
  return {};
}

int CZModem::FinishFile() {
  if (CloseReceiveFile()) {
    Trace("ReceiveFile: File transferred successfully");
    return ZEOF;
  }
  m_negotiationHeader = ZFERR;
  Trace("ReceiveFile: Unable to close the file");
  Trace("Error closing file");
  return kLineError;
}
