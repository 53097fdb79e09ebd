// The services that stop, wait, send and receive.
#include <algorithm>
#include <utility>

#include "transfer/environment.h"
#include "transfer/services.h"

namespace {

// A longer delay is cut into steps of this many milliseconds, with messages handled after each:
// 120 becomes 50, 50 and 20.
constexpr uint32_t kWaitStep = 50;
constexpr uint32_t kFlushLimit = 10'000;
constexpr int kDrainedCount = 4096;
constexpr size_t kCancelLength = 10;
constexpr uint32_t kSilenceAfterCancel = 2000;
// Equipment that never stops talking must not keep a cancelled transfer alive.
constexpr uint32_t kLongestAfterCancel = 10'000;

int CountReadAhead(const _TRANSFER& transfer) {
  return static_cast<int>(transfer.readAhead.size() - transfer.readAheadUsed);
}

// Replaces the whole buffer, so bytes not yet consumed are lost; a caller has used them up or
// means to drop them. With 20 expected, 8 arriving leave 12, and 30 leave 0 rather than wrapping
// below it. An empty read forgets the expectation, so the next wait asks for a single byte.
void SetReadAhead(_TRANSFER& transfer, std::string data) {
  transfer.expected = data.empty() ? 0 : transfer.expected - std::min(transfer.expected, data.size());
  transfer.readAhead = std::move(data);
  transfer.readAheadUsed = 0;
}

// Notes whether the line has taken some of the output since it was last looked at.
int WatchOutput(_TRANSFER& transfer) {
  const int count = xfIsPortOpen(transfer) ? transfer.environment.OutCount() : 0;
  // An empty queue cannot be stalled, and a shrinking one is moving; either restarts the stall
  // clock that xfStalledFor reads.
  if (count == 0 || count < transfer.lastOutCount) transfer.outputMovedAt = transfer.environment.Now();
  transfer.lastOutCount = count;
  return count;
}

// True once no more than the given number of bytes is unsent. The loop condition itself looks at
// the queue each round, which keeps the stall clock current.
bool WaitUntilUnsent(_TRANSFER& transfer, int most) {
  for (const TimeLimit limit(transfer, kFlushLimit); WatchOutput(transfer) > most;) {
    // Behind CTS that a device holds off once it has gone, every flush would wait out its limit again.
    if (!limit.MayWait() || xfStalledFor(transfer) >= kFlushLimit) return false;
    transfer.environment.WaitForOutput();
    transfer.environment.HandleMessages();
  }
  return true;
}

}  // namespace

TimeLimit::TimeLimit(_TRANSFER& transfer, uint32_t milliseconds)
    : m_transfer(transfer), m_start(transfer.environment.Now()), m_length(milliseconds) {}

// The elapsed time is capped at the length before the subtraction, so an overrun gives 0 and not a
// huge unsigned number: of 1000, 300 elapsed leave 700 and 1500 leave 0.
uint32_t TimeLimit::Remaining() const { return m_length - std::min(m_transfer.environment.Now() - m_start, m_length); }

// Under a hold xfGetAbort reports no cancel, so the hold's own remaining time is what bounds the
// wait instead.
bool TimeLimit::MayWait() const {
  const CancelHold* hold = m_transfer.cancelHold;
  return xfIsPortOpen(m_transfer) && !xfGetAbort(m_transfer) && Remaining() > 0 && (!hold || hold->Remaining() > 0);
}

// A nested hold cannot outlast the one around it: asked for 1000 with 300 left outside, it gets
// 300. The limit reads m_outer, which therefore has to be initialised first.
CancelHold::CancelHold(_TRANSFER& transfer, uint32_t milliseconds)
    : m_transfer(transfer),
      m_outer(std::exchange(transfer.cancelHold, this)),
      m_limit(transfer, m_outer ? std::min(milliseconds, m_outer->Remaining()) : milliseconds) {}

CancelHold::~CancelHold() { m_transfer.cancelHold = m_outer; }

// While a hold exists the host is not even asked, so the exchange that ends a transfer can still
// wait for bytes.
bool xfGetAbort(_TRANSFER& transfer) {
  return !transfer.cancelHold && transfer.environment.Notify(kXferAbortFlag, 0) != 0;
}

void xfSetAbort(_TRANSFER& transfer, bool abort) { transfer.environment.SetAbort(abort); }

// More than a query: finding the port closed also raises the abort flag, which ends the loops that
// watch only for a cancel.
bool xfIsPortOpen(_TRANSFER& transfer) {
  if (transfer.environment.IsPortOpen()) return true;
  xfSetAbort(transfer, true);
  return false;
}

bool xfMustCancel(_TRANSFER& transfer) {
  return transfer.hasError || (!transfer.hasFarSideEnded && xfGetAbort(transfer));
}

void CancelTransfer(_TRANSFER& transfer) {
  {
    // Covers the flush and the dropping of input together. Without it, a cancel already raised
    // would make their waits give up at once.
    const CancelHold hold(transfer, kFlushLimit + kLongestAfterCancel);
    // Emptied by the purge, a line that had stopped taking bytes would look as if it took them again.
    const bool hasLineStopped = xfStalledFor(transfer) >= kFlushLimit;
    // Cut short, a packet would make the far side drop the farewell that follows it, or be the farewell itself.
    if (transfer.farewell.empty() && !transfer.hasQueuedFarewell) xfClearOutput(transfer);
    // The exchange empties the farewell, so it goes out once, ahead of the cancel characters.
    xfSendBlock(transfer, std::exchange(transfer.farewell, {}) + std::string(kCancelLength, '\x18') +
                              std::string(kCancelLength, '\b'));
    // After a purge the stall clock starts afresh, so a flush on a stopped line would wait its
    // full limit again.
    if (!hasLineStopped) xfFlushOutput(transfer);
    xfDropInput(transfer, kSilenceAfterCancel, kLongestAfterCancel);
    xfClearInput(transfer);
  }
  // Raised after the hold has ended, so that an ending caused by an error also stops whatever
  // still checks for a cancel.
  xfSetAbort(transfer, true);
}

// When a cancel is due, the packet is kept for CancelTransfer to send after its purge. Otherwise
// it is queued now, and the flag keeps a later CancelTransfer from purging it.
void xfSendFarewell(_TRANSFER& transfer, std::string_view packet) {
  if (xfMustCancel(transfer)) {
    transfer.farewell = packet;
  } else {
    transfer.hasQueuedFarewell = xfSendBlock(transfer, packet);
  }
}

// Bytes already read ahead count towards the expectation: of 20 with 5 in hand, 15 are still to
// come. It also clears what was foreseen, so xfForesee has to be called after it.
void xfExpect(_TRANSFER& transfer, size_t count) {
  transfer.expected = count - std::min<size_t>(count, CountReadAhead(transfer));
  transfer.foreseen = 0;
}

void xfForesee(_TRANSFER& transfer, size_t count) { transfer.foreseen = count; }

bool xfWaitForInput(_TRANSFER& transfer, uint32_t milliseconds) {
  if (!xfIsPortOpen(transfer)) return false;
  if (CountReadAhead(transfer) > 0) return true;
  for (const TimeLimit limit(transfer, milliseconds);;) {
    // Before the wait, while the far side is busy, and not between its bytes and the answer to them.
    transfer.environment.HandleMessages();
    // Decided once per round, so that the read and the exit agree. When waiting is over, a last
    // read that wants 0 bytes still picks up what has arrived, which is how a time-out of 0 works
    // as a poll.
    const bool mayWait = limit.MayWait();
    const size_t wanted = mayWait ? std::max<size_t>(transfer.expected, 1) : 0;
    // The foreseen count goes with one waiting read only; later rounds pass 0.
    SetReadAhead(transfer, transfer.environment.Read(wanted, mayWait ? std::exchange(transfer.foreseen, 0) : 0));
    if (CountReadAhead(transfer) > 0) return true;
    if (!mayWait) return false;
  }
}

int xfPeekByte(_TRANSFER& transfer, uint32_t milliseconds) {
  if (!xfWaitForInput(transfer, milliseconds)) return kNoByte;
  // Through unsigned char, so that 0xFF comes out as 255 and not as a negative number.
  return static_cast<unsigned char>(transfer.readAhead[transfer.readAheadUsed]);
}

int xfReceiveByte(_TRANSFER& transfer, uint32_t milliseconds) {
  const int byte = xfPeekByte(transfer, milliseconds);
  if (byte != kNoByte) {
    ++transfer.readAheadUsed;
  } else if (!xfGetAbort(transfer)) {
    xfLog(transfer, "Receive timeout.");
  }
  return byte;
}

// Ends after a stretch of silence or at the overall limit, whichever comes first. Each round takes
// one byte and throws away the rest of its burst. The result says whether the port is still open,
// not whether anything was dropped.
bool xfDropInput(_TRANSFER& transfer, uint32_t silence, uint32_t longest) {
  const TimeLimit limit(transfer, longest);
  while (limit.MayWait() && xfReceiveByte(transfer, std::min(silence, limit.Remaining())) != kNoByte) {
    SetReadAhead(transfer, {});
  }
  return xfIsPortOpen(transfer);
}

int xfInCount(_TRANSFER& transfer) {
  return xfIsPortOpen(transfer) ? CountReadAhead(transfer) + transfer.environment.InCount() : 0;
}

bool xfInputPending(_TRANSFER& transfer) { return xfWaitForInput(transfer, 0); }

void xfClearInput(_TRANSFER& transfer) {
  SetReadAhead(transfer, {});
  if (xfIsPortOpen(transfer)) transfer.environment.ClearInput();
  xfLog(transfer, "Clearing input buffer buffer");
}

bool xfSendBlock(_TRANSFER& transfer, std::string_view data) {
  // Looked at before the new data is added. If the queue went from 500 to 300 and 400 are then
  // added, 700 alone would hide that the line had moved.
  WatchOutput(transfer);
  if (!xfIsPortOpen(transfer) || !transfer.environment.Send(data)) return false;
  // What was added is no sign that the line took nothing meanwhile.
  transfer.lastOutCount = transfer.environment.OutCount();
  return true;
}

bool xfSendByte(_TRANSFER& transfer, char byte) { return xfSendBlock(transfer, {&byte, 1}); }

int xfOutCount(_TRANSFER& transfer) { return WatchOutput(transfer); }

uint32_t xfStalledFor(_TRANSFER& transfer) {
  return WatchOutput(transfer) > 0 ? transfer.environment.Now() - transfer.outputMovedAt : 0;
}

bool xfFlushOutput(_TRANSFER& transfer) {
  if (WaitUntilUnsent(transfer, 0)) return true;
  xfLog(transfer, "Flushing output buffer failed.");
  return false;
}

// Returns true at once unless the line has been stalled for kFlushLimit. The time given is
// measured from the last movement of the output, not from this call.
bool xfAwaitLineTaking(_TRANSFER& transfer, uint32_t milliseconds) {
  while (xfStalledFor(transfer) >= kFlushLimit) {
    if (xfStalledFor(transfer) >= milliseconds || !xfIsPortOpen(transfer) || xfGetAbort(transfer)) return false;
    TransferYield(transfer);
  }
  return true;
}

void xfDrainOutput(_TRANSFER& transfer) { WaitUntilUnsent(transfer, kDrainedCount); }

void xfClearOutput(_TRANSFER& transfer) {
  if (xfIsPortOpen(transfer)) transfer.environment.ClearOutput();
  xfLog(transfer, "Clear output buffer");
}

void xfSetBreak(_TRANSFER& transfer, bool on) {
  if (xfIsPortOpen(transfer)) transfer.environment.SetBreak(on);
}

// A cancel, a closed port or the end of a surrounding hold cuts the delay short.
void xfDelay(_TRANSFER& transfer, uint32_t milliseconds) {
  for (const TimeLimit limit(transfer, milliseconds); limit.MayWait();) {
    transfer.environment.Pause(std::min(limit.Remaining(), kWaitStep));
    transfer.environment.HandleMessages();
  }
}

void TransferYield(_TRANSFER& transfer) {
  transfer.environment.Pause(kWaitStep);
  transfer.environment.HandleMessages();
}
