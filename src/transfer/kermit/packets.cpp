#include "transfer/kermit/packets.h"

#include <algorithm>

#include "platform/format.h"
#include "platform/scope.h"

namespace {

constexpr char kMark = 1;
constexpr int kLongestPacket = 94;
constexpr int kShortestPacket = 6;  // from the mark to the end of line
constexpr int kDefaultLongestPacket = 80;
constexpr int kTimeOutSeconds = 10;  // what the partner is asked to wait
constexpr char kDefaultQuote = '#';
constexpr int kSevenBits = 0x7F;
constexpr int kDelete = 0x7F;
constexpr uint32_t kByteWait = 1000;
constexpr uint32_t kEndOfBurst = 100;
constexpr int kSearchLimit = 10;
constexpr int kAttemptLimit = 10;
// For the partner's answer before this side ends the transfer: longer than its turnaround, short on a dead line.
constexpr uint32_t kAnswerWait = 1000;
constexpr std::string_view kCancelled = "Cancelled";
constexpr std::string_view kFailed = "Transfer failed";

char ToChar(int number) { return static_cast<char>(number + ' '); }
int UnChar(char character) { return static_cast<unsigned char>(character) - ' '; }
char Ctl(char character) { return static_cast<char>(character ^ 0x40); }

char BlockCheck(std::string_view checked) {
  int sum = 0;
  for (const unsigned char byte : checked) sum += byte;
  return ToChar((sum + ((sum & 0xC0) >> 6)) & 0x3F);
}

bool IsMark(int byte) { return (byte & kSevenBits) == kMark; }

bool FindMark(_TRANSFER& transfer) {
  xfExpect(transfer, kShortestPacket);
  // A sender fills every data packet but the last of a file.
  xfForesee(transfer, std::max(transfer.kermit.cbLongestData - kShortestPacket, 0));
  for (int tries = 0; tries < kSearchLimit && !xfGetAbort(transfer); ++tries) {
    xfTrace(transfer, "(t != SOH) && (!xfGetAbort(pTransfer)) && tries++ < 10\n");
    if (IsMark(xfReceiveByte(transfer, kByteWait))) return true;
  }
  return false;
}

// Otherwise every ten bytes of a damaged packet would cost a try, and a long one the transfer.
void SkipRestOfPacket(_TRANSFER& transfer) {
  for (int count = 0; count < kLongestPacket; ++count) {
    const int byte = xfPeekByte(transfer, kEndOfBurst);
    if (byte == kNoByte || byte == kMark || xfReceiveByte(transfer, 0) == '\r') return;
  }
}

enum class Attempt { kComplete, kNewMark, kBroken, kCutShort };

// Reads from the length up to and including the check, on from what the body holds.
Attempt ReadBody(_TRANSFER& transfer, std::string& body) {
  for (size_t size = body.empty() ? 1 : 1 + UnChar(body.front()); body.size() < size;) {
    int byte = xfReceiveByte(transfer, kByteWait);
    // Taken for data, a missing byte would pass the six-bit check now and then.
    if (byte == kNoByte) return xfGetAbort(transfer) ? Attempt::kCutShort : Attempt::kBroken;
    const bool isCheck = !body.empty() && body.size() == size - 1;
    if (!transfer.kermit.fImage && !isCheck) byte &= kSevenBits;
    // No packet holds a bare mark: this one was cut short, and the next one begins.
    if (byte == kMark) return Attempt::kNewMark;
    body += static_cast<char>(byte);
    if (body.size() > 1) continue;
    const int length = UnChar(body.front());
    if (length < kKermitOverhead || length > kLongestPacket) return Attempt::kBroken;
    size += length;
    xfExpect(transfer, length + 1);  // with the end of line
  }
  return Attempt::kComplete;
}

// After a cancel it reads on only as far as what has come, and keeps the rest of the packet for the wait that follows.
KermitPacket ReadMarkedPacket(_TRANSFER& transfer, std::string body) {
  for (int attempts = 0; attempts < kAttemptLimit; ++attempts, body.clear()) {
    const Attempt attempt = ReadBody(transfer, body);
    if (attempt == Attempt::kCutShort) {
      transfer.kermit.abCutShort = std::move(body);
      return {};
    }
    if (attempt == Attempt::kBroken) break;
    if (attempt == Attempt::kNewMark) continue;
    const int end = xfReceiveByte(transfer, kByteWait);
    if (end == kMark) continue;

    const char check = body.back();
    body.pop_back();
    if (check == BlockCheck(body)) {
      xfLogEngine(transfer, Format("ReceivePacket returns '%c'.", body[2]));
      if (body[2] == kKermitData) {
        // With the mark, the check and the end of line.
        transfer.kermit.cbLongestData = std::max(transfer.kermit.cbLongestData, static_cast<int>(body.size()) + 3);
      }
      return {body[2], UnChar(body[1]), body.substr(kKermitOverhead)};
    }
    xfLogEngine(transfer, "ReceivePacket returns invalid checksum");
    if (end == '\r') return {};
    break;
  }
  SkipRestOfPacket(transfer);
  return {};
}

std::string ErrorField(const KermitState& kermit, std::string_view reason) {
  const int longest = kermit.cbMaxPacket > 0 ? kermit.cbMaxPacket : kDefaultLongestPacket;
  const size_t room = std::max(longest - kKermitOverhead, 0);
  std::string field;
  for (const char byte : reason) {
    std::string encoded;
    AppendEncoded(kermit, byte, encoded);
    if (field.size() + encoded.size() > room) break;
    field += encoded;
  }
  return field;
}

// A partner heeds only an error packet with the number that it is on, and may drop what arrives while it sends. So
// where it has a packet to answer, the error packet waits for that answer, which is usually on its way, or reads the
// rest of one that a cancel cut short. A sender is on the number of the packet that has come, until it is answered.
// Nothing when the answer ends the batch: the partner has finished.
std::optional<int> AwaitPartnersNumber(_TRANSFER& transfer) {
  KermitState& kermit = transfer.kermit;
  const bool isSender = transfer.direction == kUpload;
  if (!kermit.isPartnersTurn) return isSender ? kermit.nSeq : kermit.nReceived;
  KermitPacket answer;
  {
    // In all, whatever arrives: stray bytes do not make it a packet's full time-outs.
    const CancelHold hold(transfer, kAnswerWait);
    if (kermit.abCutShort || xfWaitForInput(transfer, kAnswerWait)) answer = ReceivePacket(transfer);
  }
  if (answer.type == kKermitError) ShowErrorPacket(transfer, answer.data);
  // Without an answer in that time, the sender's packet is taken to be lost, unless it is still on its way.
  if (answer.type == kKermitNothing) {
    return isSender && xfOutCount(transfer) > 0 ? NextPacketNumber(kermit.nSeq) : kermit.nSeq;
  }
  if (!isSender || answer.type == kKermitNak) return answer.number;
  if (kermit.chState == kKermitBreak && answer.type == kKermitAck && answer.number == kermit.nSeq) {
    kermit.chState = kKermitComplete;
    return std::nullopt;
  }
  return NextPacketNumber(answer.number);
}

// Told nothing, the partner would go on until its own tries ran out, and its repeats would meet the next transfer on
// the port.
void TellPartnerWhy(_TRANSFER& transfer) {
  const KermitState& kermit = transfer.kermit;
  if (kermit.isEndedByPartner || !xfIsPortOpen(transfer)) return;
  std::string_view reason = kermit.reason;
  if (reason.empty()) reason = xfGetAbort(transfer) ? kCancelled : kFailed;
  const std::optional<int> number = AwaitPartnersNumber(transfer);
  if (!number || kermit.isEndedByPartner) return;
  xfSendFarewell(transfer, BuildPacket(kermit, kKermitError, *number, ErrorField(kermit, reason)));
}

bool ShowText(_TRANSFER& transfer, const char* label, std::string_view text) {
  return GuardedOr(false, transfer, label, [&] {
    if (!text.empty()) xfTrace(transfer, text);
    xfShowStatus(transfer, text);
    return true;
  });
}

}  // namespace

std::string BuildPacket(const KermitState& kermit, char type, int number, std::string_view data) {
  std::string body{ToChar(static_cast<int>(data.size()) + kKermitOverhead), ToChar(number), type};
  body += data;
  return std::string(kermit.cPad, kermit.chPad) + kMark + body + BlockCheck(body) + kermit.chEol;
}

bool SendPacket(_TRANSFER& transfer, char type, int number, std::string_view data) {
  return GuardedOr(false, transfer, "Kermit: SendPacket", [&] {
    transfer.kermit.isPartnersTurn = xfSendBlock(transfer, BuildPacket(transfer.kermit, type, number, data));
    return transfer.kermit.isPartnersTurn;
  });
}

KermitPacket ReceivePacket(_TRANSFER& transfer) {
  return GuardedOr(KermitPacket(), transfer, "Kermit: ReceivePacket", [&] {
    KermitState& kermit = transfer.kermit;
    const std::optional<std::string> begun = std::exchange(kermit.abCutShort, std::nullopt);
    if (!begun && !FindMark(transfer)) {
      SkipRestOfPacket(transfer);
      return KermitPacket();
    }
    KermitPacket packet = ReadMarkedPacket(transfer, begun.value_or(std::string()));
    if (packet.type != kKermitNothing) {
      kermit.isPartnersTurn = false;
      kermit.nReceived = packet.number;
    }
    return packet;
  });
}

void AppendEncoded(const KermitState& kermit, char byte, std::string& field) {
  const int low = byte & kSevenBits;
  const bool isControl = low < ' ' || low == kDelete;
  if (isControl || low == kermit.chQuote) field += kermit.chQuote;
  if (isControl) byte = Ctl(byte);
  field += kermit.fImage ? byte : static_cast<char>(byte & kSevenBits);
}

std::optional<std::string> DecodeField(const KermitState& kermit, std::string_view field) {
  std::string bytes;
  for (size_t index = 0; index < field.size(); ++index) {
    char byte = field[index];
    if (byte == kermit.chPartnerQuote) {
      if (++index == field.size()) return std::nullopt;
      byte = field[index];
      // Behind the prefix any other character stands for itself.
      if (const int low = byte & kSevenBits; low >= '?' && low <= '_') byte = Ctl(byte);
    }
    bytes += byte;
  }
  return bytes;
}

std::string BuildInitParams(const KermitState& kermit) {
  return {ToChar(kLongestPacket), ToChar(kTimeOutSeconds), ToChar(0), Ctl(0), ToChar('\r'), kermit.chQuote};
}

void ReadInitParams(KermitState& kermit, std::string_view field) {
  const auto parameter = [&](size_t index, char standard) { return index < field.size() ? field[index] : standard; };
  const int longest = UnChar(parameter(0, ' '));
  kermit.cbMaxPacket = longest > 0 ? std::min(longest, kLongestPacket) : kDefaultLongestPacket;
  kermit.cPad = std::clamp(UnChar(parameter(2, ToChar(0))), 0, kLongestPacket);
  kermit.chPad = Ctl(parameter(3, Ctl(0)));
  kermit.chEol = static_cast<char>(UnChar(parameter(4, ToChar('\r'))));
  const char quote = parameter(5, ' ');
  kermit.chPartnerQuote = quote == ' ' || quote == 0 ? kDefaultQuote : quote;
}

void InitKermit(_TRANSFER& transfer) {
  GuardedOr(false, transfer, "Kermit: InitKermit", [&] {
    transfer.kermit = {};
    return true;
  });
}

bool RunStates(_TRANSFER& transfer, std::span<const KermitStep> steps) {
  KermitState& kermit = transfer.kermit;
  const ScopeExit closeFile([&] { kermit.hFile.reset(); });
  // The record may have served a session before.
  transfer.hasFarSideEnded = transfer.hasQueuedFarewell = false;
  // Complete before cancelled: a cancel that comes as the last answer goes out is too late to tell the partner.
  for (kermit.chState = steps.front().state; kermit.chState != kKermitComplete && !xfGetAbort(transfer);) {
    const auto step = std::ranges::find(steps, kermit.chState, &KermitStep::state);
    if (step == steps.end()) break;
    kermit.chState = GuardedState(transfer, step->label, [&] { return step->run(transfer); });
  }
  if (kermit.chState != kKermitComplete) TellPartnerWhy(transfer);
  transfer.hasFarSideEnded = kermit.chState == kKermitComplete;
  return transfer.hasFarSideEnded;
}

void ShowMessage(_TRANSFER& transfer, std::string_view text) { ShowText(transfer, "Kermit: ShowMessage", text); }

void Error(_TRANSFER& transfer, std::string_view text) { ShowText(transfer, "Kermit: Error", text); }

void ShowErrorPacket(_TRANSFER& transfer, std::string_view field) {
  transfer.kermit.isEndedByPartner = true;
  const std::string text = DecodeField(transfer.kermit, field).value_or(std::string(field));
  ShowText(transfer, "Kermit: ShowErrorPacket", Format("Aborting:\n%s\n", text.c_str()));
}

char GiveUp(_TRANSFER& transfer, std::string_view reason) {
  std::string& kept = transfer.kermit.reason;
  if (kept.empty()) kept = reason;
  return kKermitAbort;
}
