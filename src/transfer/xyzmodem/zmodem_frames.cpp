// ZModem's escaping, headers and data subpackets.
#include <algorithm>

#include "transfer/xyzmodem/zmodem.h"

namespace {

constexpr int kEscapeBit = 0x40;
constexpr int kRubout = 0x7F;
constexpr int kRuboutWithParity = kRubout | kParityBit;
constexpr int kEscapedRubout = 'l';
constexpr int kEscapedRuboutWithParity = 'm';
constexpr size_t kMapEntryOfRubout = 32;

constexpr int kWaitAfterCan = 1;

// A streamed frame goes to the port whenever this much of it has gathered.
constexpr size_t kOutputPortion = 1024;

constexpr char kBinaryKind = 'A';
constexpr char kHexKind = 'B';
constexpr char kBinary32Kind = 'C';
constexpr char kLastKind = 'D';
// In lower case, each kind has a length byte first.
constexpr int kLowerCaseBit = 0x20;

constexpr std::string_view kHexDigits = "0123456789abcdef";

constexpr bool IsControl(int byte) { return (byte & 0x60) == 0; }
constexpr bool IsFlowControl(int byte) { return (byte & ~kParityBit) == XON || (byte & ~kParityBit) == XOFF; }
constexpr bool IsByte(int value) { return value >= 0 && value < kMarkBit; }

const char* FrameEndName(int end) {
  constexpr std::array kNames = {"ZCRCE", "ZCRCG", "ZCRCQ", "ZCRCW"};
  return kNames[end & 3];
}

int32_t PositionIn(const uint8_t* bytes) {
  return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24);
}

std::string HeaderWithCheck(FrameType type, const HeaderBytes& bytes, Check check) {
  const std::string header = static_cast<char>(type) + std::string(bytes.begin(), bytes.end());
  return header + CheckBytes(check, header);
}

}  // namespace

// ---- Sending ----

void CZModem::SendEscaped(uint8_t byte) {
  const auto isAskedFor = [this](size_t entry) { return m_options.escapesAllControls || m_escapeMap[entry]; };
  if (byte == ZDLE || IsFlowControl(byte) || (IsControl(byte) && isAskedFor(byte & 0x1F))) {
    PutByte(ZDLE);
    PutByte(byte ^ kEscapeBit);
  } else if (byte == kRuboutWithParity && isAskedFor(kMapEntryOfRubout)) {
    PutByte(ZDLE);
    PutByte(kEscapedRuboutWithParity);
  } else {
    PutByte(byte);
  }
}

void CZModem::SendEscaped(std::string_view bytes) {
  for (const uint8_t byte : bytes) SendEscaped(byte);
}

void CZModem::PutHex(uint8_t byte) {
  PutByte(kHexDigits[byte >> 4]);
  PutByte(kHexDigits[byte & 0x0F]);
}

HeaderBytes CZModem::SetHeaderPosition(uint32_t position) {
  HeaderBytes bytes{};
  for (size_t index = 0; index < bytes.size(); ++index) bytes[index] = position >> (8 * index);
  return bytes;
}

void CZModem::SendHexHeader(FrameType type, const HeaderBytes& bytes) {
  Trace("Sending hex header: %d %s %lx", static_cast<int>(bytes.size()), FrameName(type),
        static_cast<unsigned long>(static_cast<uint32_t>(PositionIn(bytes.data()))));
  m_sentCheck = Check::kCrc16;
  for (const int byte : {+ZPAD, +ZPAD, +ZDLE, +kHexKind}) PutByte(byte);
  for (const uint8_t byte : HeaderWithCheck(type, bytes, m_sentCheck)) PutHex(byte);
  PutByte('\r');
  PutByte('\n' | kParityBit);
  // Undoes an XOFF that noise has made. Not where it would be left over after the session, or disturb flow control.
  if (type != ZFIN && type != ZACK) PutByte(XON);
  FlushOutput();
}

void CZModem::SendBinaryHeader(FrameType type, const HeaderBytes& bytes) {
  Trace("Send binary header: %d %s %ld", static_cast<int>(bytes.size()), FrameName(type),
        long{PositionIn(bytes.data())});
  const bool usesCrc32 = m_options.wantsCrc32 && (m_receiverFlags & CANFC32);
  m_sentCheck = usesCrc32 ? Check::kCrc32 : Check::kCrc16;
  if (type == ZDATA) m_output.append(m_options.nulCount, '\0');
  PutByte(ZPAD);
  PutByte(ZDLE);
  PutByte(usesCrc32 ? kBinary32Kind : kBinaryKind);
  SendEscaped(HeaderWithCheck(type, bytes, m_sentCheck));
  if (type != ZDATA) FlushOutput();
}

void CZModem::SendDataSubpacket(std::string_view data, FrameEnd end) {
  Trace("Sending data: length=%d Type=%s", static_cast<int>(data.size()), FrameEndName(end));
  SendEscaped(data);
  PutByte(ZDLE);
  PutByte(end);
  SendEscaped(CheckBytes(m_sentCheck, std::string(data) + static_cast<char>(end)));
  if (end == ZCRCW) PutByte(XON);
  if (end != ZCRCG || m_output.size() >= kOutputPortion) FlushOutput();
}

// ---- Receiving bytes ----

// The readers pass over bytes that carry nothing. Those count against the time of the one read, or a line of nothing
// else would hold it for ever.
bool CZModem::MaySkip(std::optional<TimeLimit>& limit) {
  if (!limit) limit.emplace(m_transfer, Milliseconds(m_timeOut));
  return limit->MayWait();
}

int CZModem::ReadEscaped() {
  for (std::optional<TimeLimit> limit;;) {
    const int byte = ReadByte(m_timeOut);
    if (byte < 0 || !IsControl(byte)) return byte;
    if (byte == ZDLE) return ReadAfterEscape();
    if (!IsFlowControl(byte) && !m_options.escapesAllControls) return byte;
    if (!MaySkip(limit)) return NoByte();
  }
}

int CZModem::ReadAfterEscape() {
  for (std::optional<TimeLimit> limit;;) {
    int byte = ReadByte(m_timeOut);
    // The escape character is a CAN itself, so this may be the second.
    for (int cans = 2; byte == CAN; ++cans) {
      if (cans == kCansThatCancel) return kFiveCans;
      byte = ReadByte(m_timeOut);
    }
    if (byte < 0) return byte;
    if (IsFrameEnd(byte | kMarkBit)) return byte | kMarkBit;
    if (byte == kEscapedRubout) return kRubout;
    if (byte == kEscapedRuboutWithParity) return kRuboutWithParity;
    if (IsControl(byte ^ kEscapeBit)) return byte ^ kEscapeBit;
    if (!IsFlowControl(byte) && !(IsControl(byte) && m_options.escapesAllControls)) return kLineError;
    if (!MaySkip(limit)) return NoByte();
  }
}

int CZModem::ReadSevenBit() {
  for (std::optional<TimeLimit> limit;;) {
    int byte = ReadByte(m_timeOut);
    if (byte < 0) return byte;
    byte &= ~kParityBit;
    if (byte == '\r' || byte == '\n' || byte == ZDLE || !IsControl(byte)) return byte;
    if (!IsFlowControl(byte) && !m_options.escapesAllControls) return byte;
    if (!MaySkip(limit)) return NoByte();
  }
}

int CZModem::GetHex() {
  int value = 0;
  for (int count = 0; count < 2; ++count) {
    const int digit = ReadSevenBit();
    if (digit < 0) return digit;
    const size_t index = kHexDigits.find(static_cast<char>(digit));
    if (index == std::string_view::npos) return kLineError;
    value = value << 4 | static_cast<int>(index);
  }
  return value;
}

// ---- Receiving headers ----

int32_t CZModem::GetHeaderPosition() const { return PositionIn(m_header.bytes.data()); }

int CZModem::ReceiveHeader() {
  m_header = {};
  Trace("Receiving header:");
  int type = FindHeader();
  if (type == kFiveCans) type = ZCAN;
  if (IsAborted()) {
    Trace("Canceled while reading header");
    return kTimedOut;
  }

  const char kind = m_header.kind ? m_header.kind : ' ';
  const long position = GetHeaderPosition();
  if (type <= ZSTDERR + 1) {
    Trace("Get header:: FrameIndex=%c Length=%d Type=%s Position=%ld", kind, static_cast<int>(m_header.length),
          FrameName(type), position);
  } else {
    Trace("Get header: FrameIndex=%c Type=%d Position=%ld", kind, type, position);
  }
  Trace("Read header returned %d", type);
  return type;
}

// Every byte that starts no header counts against the allowance, the pads and XONs that go before one too: a line may
// carry nothing else. On a slow line the allowance lasts minutes, longer than a sender waits for the answer to its last
// piece, so garbage also ends the search once it has gone on for half of that wait: a request that was lost, or that
// waits behind all that the sender has streamed meanwhile, then goes again in time. More often would have the sender
// send the same piece again and again, in ever shorter pieces.
int CZModem::FindHeader() {
  const TimeLimit limit(m_transfer, Milliseconds(kSenderTimeOut / 2));
  int cans = 0;
  for (int allowance = m_options.window + m_options.lineSpeed; allowance > 0 && limit.Remaining() > 0;) {
    int byte = ReadByte(cans > 0 ? kWaitAfterCan : m_timeOut);
    if (byte == kTimedOut && cans > 0) byte = ReadByte(m_timeOut);
    if (byte < 0) return byte;
    if (byte == CAN) {
      if (++cans == kCansThatCancel) return ZCAN;
      continue;
    }
    cans = 0;

    if (byte == ZPAD) {
      while (byte == ZPAD && --allowance > 0 && limit.Remaining() > 0) byte = ReadSevenBit();
      if (byte == ZDLE) {
        byte = ReadSevenBit();
        if (const std::optional<int> type = ReadHeaderOfKind(byte)) return *type;
        if (byte == CAN) cans = 2;
      }
      if (byte < 0) return byte;
    }
    --allowance;
  }
  return kTooMuchGarbage;
}

// Nothing when it turns out to be garbage.
std::optional<int> CZModem::ReadHeaderOfKind(int kind) {
  const int form = kind & ~kLowerCaseBit;
  if (form < kBinaryKind || form > kLastKind) return {};

  int length = std::tuple_size_v<HeaderBytes>;
  if (kind != form) length = form == kHexKind ? GetHex() : ReadEscaped();
  if (length < kLineError || length == kFiveCans) return length;
  if (static_cast<size_t>(length) > m_header.bytes.size()) return {};

  m_header.kind = static_cast<char>(kind);
  m_header.length = length;
  m_receivedCheck = form < kBinary32Kind ? Check::kCrc16 : Check::kCrc32;
  if (form == kHexKind) return ReadHexHeader();
  return form == kBinaryKind ? ReadBinaryHeader() : ReadBinaryHeader32();
}

int CZModem::ReadHeaderBody(int (CZModem::*read)(), Check check) {
  const size_t checkedLength = 1 + m_header.length;
  const size_t length = checkedLength + CheckBytes(check, "").size();
  std::string body;
  while (body.size() < length) {
    const int byte = (this->*read)();
    if (!IsByte(byte)) return byte;
    body += static_cast<char>(byte);
  }
  if (!body.ends_with(CheckBytes(check, body.substr(0, checkedLength)))) return FailWithStatus("Line noise detected");

  std::copy_n(body.begin() + 1, m_header.length, m_header.bytes.begin());
  m_isZModem = true;
  return static_cast<uint8_t>(body.front());
}

int CZModem::ReadHexHeader() {
  const int type = ReadHeaderBody(&CZModem::GetHex, Check::kCrc16);
  if (type < 0) return type;
  int lineEnd = ReadByte(m_timeOut);
  if (lineEnd >= 0) lineEnd = ReadByte(m_timeOut);
  return lineEnd < 0 ? lineEnd : type;
}

// ---- Receiving data ----

int CZModem::ReceiveDataSubpacket(size_t length) {
  if (m_receivedCheck == Check::kCrc32) return ReceiveDataSubpacket32(length);
  return ReadSubpacket(length, {Check::kCrc16, "Receiving data (2): length=%d  type=%s",
                                "Line noise detected: Sector too long", "Time out waiting for data"});
}

int CZModem::ReceiveDataSubpacket32(size_t length) {
  return ReadSubpacket(length, {Check::kCrc32, "Receiving data: length=%d type=%s",
                                "Line noise detected: sector too long", "Timeout waiting for data"});
}

int CZModem::ReadSubpacket(size_t length, const SubpacketForm& form) {
  m_data.clear();
  int end = ReadEscaped();
  for (; IsByte(end); end = ReadEscaped()) {
    if (m_data.size() > length) return FailWithStatus(form.tooLongText);
    m_data += static_cast<char>(end);
  }
  if (!IsFrameEnd(end)) return ReportBrokenSubpacket(end, form);

  bool matches = true;
  for (const uint8_t expected : CheckBytes(form.check, m_data + static_cast<char>(end))) {
    const int byte = ReadEscaped();
    if (!IsByte(byte)) return ReportBrokenSubpacket(byte, form);
    matches = matches && byte == expected;
  }
  if (!matches) return FailWithStatus("Line noise detected");

  Trace(form.receivedFormat, static_cast<int>(m_data.size()), FrameEndName(end));
  return end;
}

int CZModem::ReportBrokenSubpacket(int cause, const SubpacketForm& form) {
  if (cause == kFiveCans) {
    ShowStatus("Sender canceled");
    return ZCAN;
  }
  if (cause == kTimedOut) {
    ShowStatus(IsAborted() ? "User canceled" : form.timeOutText);
  } else {
    ShowStatus("Line noise detected: Invalid sector type");
  }
  // A frame end among the bytes of the CRC must not pass for the end of a good subpacket.
  return IsFrameEnd(cause) ? kLineError : cause;
}
