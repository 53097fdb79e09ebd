#include "core/send_receive.h"

#include <algorithm>
#include <array>

#include "core/events.h"
#include "core/lookup.h"
#include "core/port_io.h"
#include "core/terminal_link.h"
#include "core/transfer_link.h"

namespace {

constexpr int kPumpChunk = 1024;
constexpr int kLeastPumpBudget = 16 * kPumpChunk;

}  // namespace

bool SendToPort(tagCOMCTL& comm, std::string_view data) {
  if (!comm.IsPortOpen() || data.empty()) return false;
  const bool queued = QueueOutput(comm, data);
  RearmThresholds(comm);
  return queued;
}

bool TerminalSend(tagCOMCTL& comm, std::string_view data) {
  const bool sent = SendToPort(comm, data);
  if (comm.io.Echo) TerminalWrite(comm, data);
  return sent;
}

bool EchoAndQueue(tagCOMCTL& comm, std::string_view data) {
  if (!comm.io.Echo) return comm.IsPortOpen() && QueueOutput(comm, data);
  // The data may be the screen's own text, from GetTextAt, which the echo overwrites.
  const std::string bytes(data);
  TerminalWrite(comm, bytes);
  return comm.IsPortOpen() && QueueOutput(comm, bytes);
}

void EchoInput(tagCOMCTL& comm, std::string_view data) {
  if (data.empty() || comm.io.secretReaders) return;
  if (comm.io.InputEcho) TerminalWrite(comm, data);
  if (comm.io.CommEcho && comm.IsPortOpen()) QueueOutput(comm, data);
}

int ReadAvailable(tagCOMCTL& comm, std::span<char> buffer) {
  if (buffer.empty() || GetCommQueueCounts(comm).in == 0) return 0;
  const int count = ReadCommPort(comm, buffer);
  if (count == 0) ReportCommErrors(comm);
  RearmThresholds(comm);
  return count;
}

void ReceivePump(tagCOMCTL& comm) {
  std::array<char, kPumpChunk> chunk{};
  // A line that is faster than the terminal must not keep the window in here. Whatever lies beyond one full buffer
  // arrived during this tick, and so brings another.
  int budget = std::max({comm.line.InBufferSize, comm.events.lastInCount, kLeastPumpBudget});
  for (bool isMore = true; isMore && budget > 0 && !IsTransferRunning(comm);) {
    const int count = ReadAvailable(comm, chunk);
    isMore = count == kPumpChunk;
    std::string_view data(chunk.data(), count);
    // A ZModem sender's greeting is often followed at once by its offer, which the download needs. Should the download
    // not start after all, the rest comes round again.
    if (const size_t end = FindZModemTriggerEnd(comm, data); end < data.size()) {
      comm.io.givenBack.Add(data.substr(end));
      data = data.substr(0, end);
      isMore = true;
    }
    budget -= static_cast<int>(data.size());
    EchoInput(comm, data);
    for (const char byte : data) {
      FeedLookUp(comm, byte);
      if (!comm.IsAlive()) return;
      AutoZModemCheck(comm, byte);
    }
  }
  if (comm.IsAlive() && HasLookUpTimedOut(comm.lookUp)) FeedLookUp(comm, '\0');
}
