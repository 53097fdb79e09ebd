// Sending with ZModem: the data of a file, and the way back to where the receiver lost it.
#include <algorithm>

#include "transfer/xyzmodem/zmodem.h"

namespace {

constexpr int kSubpacketsPerAcknowledgement = 4;
// So many bytes that belong to no header may have been one.
constexpr int kSuspectStrayBytes = 4;

constexpr int kWaitForWaitingByte = 1;
constexpr int kXoffPauseInFrame = 100;
constexpr int kXoffPauseBetweenFrames = 10'000;

constexpr int kRepeatsAtFullLength = 4;
constexpr int kMostRepeats = 12;
constexpr size_t kSmallestBlock = 32;
// More frames than are ever on their way at once.
constexpr size_t kMostFlights = 16;

unsigned long AsHex(int32_t position) { return static_cast<uint32_t>(position); }

}  // namespace

CZModem::Outcome CZModem::SendFileData(int32_t position) {
  // A receiver that has more than the whole file has another file.
  if (position < 0 || position > m_outgoing.status.size || !m_outgoing.stream->Seek(position)) return Outcome::kFailed;
  m_outgoing.position = m_outgoing.highestPosition = m_outgoing.confirmedPosition = position;
  // A receiver that was offered the file again may answer that offer too, after the sender has started.
  m_outgoing.lastSyncPosition = m_outgoing.offerCount > 1 ? position : position - 1;
  Trace("Sending file data");
  ShowStatus("");

  int answer = ZRPOS;
  while (answer == ZACK || answer == ZRPOS) {
    answer = SendDataFrame();
    // Only the receiver's latest word counts.
    while (answer == ZACK || answer == ZRPOS) {
      const std::optional<int> later = TakeInterruption(kXoffPauseBetweenFrames);
      if (!later) break;
      answer = *later;
    }
  }
  if (answer == ZSKIP) return Outcome::kSkipped;
  // Before ZEOF, ZRINIT comes from a receiver that has started over and lacks the rest. After it, the receiver has
  // taken the end, which it does only at the end of what it holds, whatever old requests crossed it meanwhile.
  return answer == ZRINIT && m_outgoing.wasEndSent ? Outcome::kDone : Outcome::kFailed;
}

// Returns the receiver's answer, which ended the frame.
int CZModem::SendDataFrame() {
  Trace("Sending file data at %d", m_outgoing.position);
  SendBinaryHeader(ZDATA, SetHeaderPosition(m_outgoing.position));
  StartFlight();
  int allowance = static_cast<int>(m_receiverBufferLength);
  m_strayBytes = 0;
  do {
    if (IsAborted() || !zfilbuf()) return kLineError;
    const FrameEnd end = ChooseFrameEnd(allowance);
    SendDataSubpacket(m_data, end);
    m_outgoing.position += static_cast<int32_t>(m_data.size());
    m_outgoing.highestPosition = std::max(m_outgoing.highestPosition, m_outgoing.position);
    ExtendFlight(end);
    xfSetProgress(m_transfer, m_outgoing.position, static_cast<int>(m_data.size()));
    if (end == ZCRCW) return getinsync(false);

    while (const std::optional<int> answer = TakeInterruption(kXoffPauseInFrame)) {
      if (*answer == ZACK) continue;
      SendDataSubpacket("", ZCRCE);
      return *answer;
    }
  } while (!m_outgoing.isEndSeen);
  return SendEndOfData();
}

bool CZModem::zfilbuf() {
  if (!ReadSendFile(m_blockLength)) return false;
  m_outgoing.isEndSeen = m_data.size() < m_blockLength;
  if (m_outgoing.isEndSeen) {
    Trace("zfilbuf: n=%d vpos=%lu Eofseen=%d", static_cast<int>(m_data.size()), AsHex(m_outgoing.position), 1);
  }
  return true;
}

FrameEnd CZModem::ChooseFrameEnd(int& allowance) {
  if (m_outgoing.isEndSeen) return ZCRCE;
  if (++m_subpacketCount == kSubpacketsPerAcknowledgement) {
    m_subpacketCount = 0;
    return ZCRCW;
  }
  // After going back, each subpacket waits until the receiver says that it has taken one: what it asks for meanwhile
  // may have been asked before the new frame reached it.
  if (m_strayBytes >= kSuspectStrayBytes || m_outgoing.confirmedPosition <= m_outgoing.lastSyncPosition) return ZCRCW;
  if (m_receiverBufferLength == 0) return ZCRCG;
  allowance -= static_cast<int>(m_data.size());
  return allowance > 0 ? ZCRCG : ZCRCW;
}

// Goes through what the receiver has sent unasked, up to the first header.
// Only what has come so far, or a receiver that talks without end would hold up the data.
std::optional<int> CZModem::TakeInterruption(int pauseAfterXoff) {
  for (int waiting = xfInCount(m_transfer); waiting > 0 && InputPending(); --waiting) {
    const int byte = PeekByte(kWaitForWaitingByte);
    if (byte == CAN || byte == ZPAD) return getinsync(true);
    ReadByte(0);
    if ((byte & ~kParityBit) == XOFF) ReadByte(pauseAfterXoff);
    ++m_strayBytes;
  }
  return {};
}

int CZModem::SendEndOfData() {
  m_outgoing.wasEndSent = true;
  int answer = ZACK;
  while (answer == ZACK) {
    SendBinaryHeader(ZEOF, SetHeaderPosition(m_outgoing.position));
    answer = getinsync(false);
  }
  return answer;
}

// ZRINIT, ZACK, ZSKIP, kLineError, or ZRPOS with the file moved there. Headers that lead nowhere are taken for as long
// as one answer may take.
int CZModem::getinsync(bool takesAnyAck) {
  ShowStatus("Resynchronizing...");
  // No answer comes to what has not left.
  if (!xfAwaitLineTaking(m_transfer, Milliseconds(m_timeOut))) return kLineError;
  for (const TimeLimit limit(m_transfer, Milliseconds(m_timeOut));;) {
    Trace("Synchronizing");
    if (!limit.MayWait()) return kLineError;
    switch (const int type = ReceiveHeader()) {
      case kTimedOut:
      case kPortClosed:
      case ZABORT:
      case ZFIN:
      case ZCAN:
        return kLineError;
      case ZRINIT:
      case ZSKIP:
        return type;
      case ZACK:
      case ZRPOS:
        if (const std::optional<int> answer = TakeReceiverPosition(type, takesAnyAck)) return *answer;
        break;
      default:
        SendBinaryHeader(ZNAK);
    }
  }
}

// What the receiver's word on its position asks for: ZACK lets the data go on, ZRPOS starts a frame at the send
// position. Nothing when it asks for nothing and the answer to the data is still to come.
std::optional<int> CZModem::TakeReceiverPosition(int type, bool takesAnyAck) {
  OutgoingFile& file = m_outgoing;
  const int32_t position = GetHeaderPosition();
  const std::optional<int> goOn = takesAnyAck ? std::optional<int>(ZACK) : std::nullopt;
  // The receiver stores in order and never gives back what it holds, so a word behind what it has said since is old:
  // a request that the sender has answered already, or an answer to data sent before it went back.
  if (position >= 0 && position < file.confirmedPosition) {
    Trace("getinsync: Rxpos=%lx is behind Rxpos=%lx", AsHex(position), AsHex(file.confirmedPosition));
    return goOn;
  }
  // Nor is its refusal of a frame that the sender sent before it heard where the receiver is. A frame that such a word
  // cuts short goes on in a new one, so that a receiver that lacks it can say so at the header.
  if (type == ZRPOS && TakeRefusal(position)) {
    Trace("getinsync: Rxpos=%lx refuses an earlier frame", AsHex(position));
    return takesAnyAck ? std::optional<int>(ZRPOS) : std::nullopt;
  }
  if (type == ZRPOS && IsRepeatOfAnsweredRequest(position)) {
    Trace("getinsync: Rxpos=%lx has been answered", AsHex(position));
    file.hasPassedOverRepeat = true;
    return ZRPOS;
  }
  const bool isAnswer = type == ZACK && TakeAcknowledgement(position);
  if (type == ZRPOS && position <= file.position) MarkDamagedFlight(position);
  if (position <= file.highestPosition) file.confirmedPosition = std::max(file.confirmedPosition, position);
  // Nothing that the receiver has is sent again.
  if (position > file.position && position <= file.highestPosition) {
    return MoveForward(position) ? int{ZRPOS} : int{kLineError};
  }
  if (type == ZACK && position == file.position) return ZACK;
  // What went after the acknowledged data is in frames that the receiver will refuse: it waits for the data from there.
  if (type == ZACK && !(isAnswer && AreAllFlightsRefused(position))) return goOn;
  return Reposition(position) ? int{ZRPOS} : int{kLineError};
}

// ---- The frames on their way ----

void CZModem::StartFlight() {
  OutgoingFile& file = m_outgoing;
  file.flights.push_back({.serial = ++file.frameCount, .start = file.position, .end = file.position});
  if (file.flights.size() > kMostFlights) file.flights.pop_front();
}

void CZModem::ExtendFlight(FrameEnd end) {
  OutgoingFile& file = m_outgoing;
  if (file.flights.empty() || file.flights.back().serial != file.frameCount) return;
  file.flights.back().end = file.position;
  file.flights.back().waits = end == ZCRCW;
}

// The receiver answers in order: the frames before one that it acknowledges have had their answers or lost them.
bool CZModem::TakeAcknowledgement(int32_t position) {
  std::deque<Flight>& flights = m_outgoing.flights;
  const auto answered =
      std::ranges::find_if(flights, [&](const Flight& flight) { return flight.waits && flight.end == position; });
  if (answered == flights.end()) return false;
  flights.erase(flights.begin(), answered + 1);
  return true;
}

// Whether ZRPOS is the receiver's answer to a frame that did not start where it was, had the frames before it come
// whole: a frame that the sender sent before it heard where the receiver is.
bool CZModem::TakeRefusal(int32_t position) {
  std::deque<Flight>& flights = m_outgoing.flights;
  int32_t receiver = m_outgoing.confirmedPosition;
  for (auto flight = flights.begin(); flight != flights.end(); ++flight) {
    if (flight->isDamaged) continue;
    if (flight->start != receiver) {
      if (position != receiver) return false;
      flights.erase(flights.begin(), flight + 1);
      return true;
    }
    // A frame that it takes answers first when it waits, and with ZACK.
    if (flight->waits) return false;
    receiver = flight->end;
  }
  return false;
}

// A request from within a frame that the receiver was to take: that frame came damaged, and has had its answer. Which
// one it was is a guess, so an acknowledgement of its end still counts.
void CZModem::MarkDamagedFlight(int32_t position) {
  int32_t receiver = m_outgoing.confirmedPosition;
  for (Flight& flight : m_outgoing.flights) {
    if (flight.isDamaged || flight.start != receiver) continue;
    if (position <= flight.end) {
      flight.isDamaged = true;
      return;
    }
    receiver = flight.end;
  }
}

bool CZModem::AreAllFlightsRefused(int32_t position) const {
  const std::deque<Flight>& flights = m_outgoing.flights;
  return !flights.empty() && std::ranges::none_of(flights, [&](const Flight& flight) {
    return flight.start == position && !flight.isDamaged;
  });
}

// The receiver repeats a request for a position when it has not seen the frame that answered the first yet, and when
// that frame too came to it damaged. The first repeat is taken for the former: the data goes on in a new frame, and a
// receiver that lacks it says so at the header.
bool CZModem::IsRepeatOfAnsweredRequest(int32_t position) const {
  const OutgoingFile& file = m_outgoing;
  return position == file.lastSyncPosition && file.position > position && !file.hasPassedOverRepeat && !file.isEndSeen;
}

bool CZModem::MoveForward(int32_t position) {
  Trace("getinsync: Rxpos=%lx > bytcnt=%lx Maxbytcnt=%lx", AsHex(position), AsHex(m_outgoing.position),
        AsHex(m_outgoing.highestPosition));
  if (!m_outgoing.stream->Seek(position)) {
    Trace("Bad Seek to %ld", long{position});
    return false;
  }
  m_outgoing.isEndSeen = false;
  m_outgoing.position = position;
  return true;
}

bool CZModem::Reposition(int32_t position) {
  OutgoingFile& file = m_outgoing;
  const bool isAhead = position > file.position;
  Trace(isAhead ? "getinsync: Rxpos=%lx bytcnt=%lx Maxbytcnt=%lx" : "getinsync: Rxpos=%lx <= bytcnt=%lx Maxbytcnt=%lx",
        AsHex(position), AsHex(file.position), AsHex(file.highestPosition));
  // What was never sent cannot be sent from there: such a request passes no more often than a repeated one.
  if (isAhead) return ++file.repeatCount <= kMostRepeats || CannotSendBlock();
  if (position < 0 || !file.stream->Seek(position)) {
    Trace("Bad Seek to %ld", long{position});
    return false;
  }

  file.isEndSeen = file.hasPassedOverRepeat = false;
  file.repeatCount = position == file.lastSyncPosition ? file.repeatCount + 1 : 0;
  file.position = file.lastSyncPosition = position;
  if (file.repeatCount > kMostRepeats) return CannotSendBlock();
  // Shorter blocks stand a better chance on a bad line.
  if (file.repeatCount > kRepeatsAtFullLength && m_blockLength > kSmallestBlock) m_blockLength /= 2;
  return true;
}

bool CZModem::CannotSendBlock() {
  Trace("Can't send block");
  return false;
}
