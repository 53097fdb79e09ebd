#include "transfer/xyzmodem/zmodem.h"

#include <utility>

#include "platform/format.h"

namespace {

constexpr uint32_t kSettlingTime = 300;
// More than a sender's opening words: it must be in the middle of something else.
constexpr int kMostInputAtStart = 60;
constexpr uint32_t kWaitForStrayInput = 1000;
constexpr uint32_t kPauseAfterCancel = 200;

constexpr size_t kCancelLength = 10;
constexpr size_t kLongestTrace = 1024;

constexpr char kBreakCode = '\xDD';
constexpr char kPauseCode = '\xDE';
constexpr uint32_t kCodedPause = 1000;

}  // namespace

CZModem::CZModem(_TRANSFER& transfer, ZModemOptions options)
    : m_transfer(transfer),
      m_options(std::move(options)),
      m_localConversion(xfIsResumeWanted(transfer) ? ZCRESUM : kNoConversion) {
  ShowStatus("");
}

int CZModem::ZModemReceive(int protocol) {
  m_timeOut = kReceiverTimeOut;
  m_blockCheck = protocol == kProtocolXModem ? Check::kChecksum : Check::kCrc16;
  m_hasFileHeaders = protocol >= kProtocolYModem;
  m_triesZModem = protocol == kProtocolZModem;

  xfDelay(m_transfer, kSettlingTime);
  bool isCancelled = false;
  // A sender that has asked for the download may have offered its first file along with the request.
  if (!m_transfer.isRequestedByFarSide && xfInCount(m_transfer) > kMostInputAtStart) {
    xfDelay(m_transfer, kWaitForStrayInput);
    isCancelled = ClearStrayInput() && m_triesZModem;
    if (isCancelled) ShowStatus("Sender canceled");
  }

  Trace("Starting transfer");
  if (!isCancelled && ReceiveSession()) {
    Trace("Transfer completed successfully");
    return 0;
  }
  SendCancel();
  Trace("Transfer completed without success");
  if (!m_isZModem) SendCancel();
  return 1;
}

int CZModem::ZModemSend(int protocol) {
  m_timeOut = kSenderTimeOut;
  m_hasShortBlocksOnly = protocol < kProtocolXModem1K;
  m_hasFileHeaders = protocol >= kProtocolYModem;
  m_isStreaming = protocol == kProtocolYModemG;
  m_isZModem = protocol == kProtocolZModem;

  if (m_isZModem) SendHexHeader(ZRQINIT);
  const bool sent = SendBatch();
  if (!sent) {
    SendCancel();
    xfDelay(m_transfer, kPauseAfterCancel);
  }
  m_outgoing = {};
  return sent && m_filesOpened > 0 && m_errorFiles == 0 ? 0 : 1;
}

// A sender that cannot send what it was asked for says so and leaves, before this side is ready: its cancel is among
// what waits, and no sender is left to answer the start.
bool CZModem::ClearStrayInput() {
  std::string stray;
  for (int count = xfInCount(m_transfer); count > 0; --count) {
    const int byte = ReadByte(0);
    if (byte < 0) break;
    stray += static_cast<char>(byte);
  }
  PurgeInput();
  return stray.find(std::string(kCansThatCancel, CAN)) != std::string::npos;
}

int CZModem::TakeInput(int (*service)(_TRANSFER&, uint32_t), int tenths) {
  // A line that never falls silent must not keep a search going after Cancel.
  const int byte = IsAborted() ? kNoByte : service(m_transfer, tenths * 100);
  return byte != kNoByte ? byte : NoByte();
}

int CZModem::NoByte() { return xfIsPortOpen(m_transfer) ? kTimedOut : kPortClosed; }

void CZModem::FlushOutput() {
  if (!m_output.empty()) xfSendBlock(m_transfer, m_output);
  m_output.clear();
  xfFlushOutput(m_transfer);
}

void CZModem::SendAtOnce(int byte) {
  PutByte(byte);
  FlushOutput();
}

void CZModem::SendCommandString(std::string_view text) {
  for (const char byte : text) {
    if (byte == kPauseCode) {
      FlushOutput();
      xfDelay(m_transfer, kCodedPause);
    } else if (byte != kBreakCode) {
      PutByte(byte);
    }
  }
  FlushOutput();
}

void CZModem::SendCancel() {
  m_output.append(kCancelLength, CAN);
  FlushOutput();
}

void CZModem::SendAttentionAndCancel() {
  if (m_isZModem) {
    SendCommandString(m_attention);
    // A sender that has had a ZRINIT in answer to its offer passes over all until the pad of the next header, a cancel
    // too. Any other reader takes the pad and the CANs after it for a cancel just the same.
    PutByte(ZPAD);
  }
  SendCancel();
}

void CZModem::Trace(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string line = FormatList(format, arguments).substr(0, kLongestTrace);
  va_end(arguments);
  xfLogEngine(m_transfer, line);
  xfDebugOutput(m_transfer, line + "\r\n");
}

void CZModem::ShowStatus(const char* text) {
  if (*text) Trace("%s", text);
  xfShowStatus(m_transfer, text);
}

int CZModem::FailWithStatus(const char* text) {
  ShowStatus(text);
  return kLineError;
}
