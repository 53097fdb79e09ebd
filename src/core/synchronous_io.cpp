/*
 * Moves bytes between a port and the caller, guided by the driver's own queue counts. Each count
 * comes from a new ClearCommError call, so nothing about the queue is remembered between steps. A
 * write sends pieces no larger than the free room and yields through CommYield while there is
 * none. A read asks for no more than already waits, so a caller that needs a certain amount calls
 * WaitForCount first.
 */
#include "core/synchronous_io.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

#include "core/trace.h"
#include "core/yield.h"
#include "platform/deadline.h"

namespace {

constexpr DWORD kReadLimit = 500;
constexpr DWORD kPollingStep = 100;

// Each index holds itself, so the mask alone changes the byte: 0xC1 & 0x7F gives 0x41, and the
// table returns 0x41.
constexpr auto kSevenBitTable = [] {
  std::array<char, 128> table{};
  std::iota(table.begin(), table.end(), 0U);
  return table;
}();

std::optional<COMSTAT> QueueState(HANDLE port) {
  DWORD errors = 0;
  COMSTAT status{};
  return ClearCommError(port, &errors, &status) ? std::optional(status) : std::nullopt;
}

}  // namespace

bool CanReadQueueState(HANDLE port) { return QueueState(port).has_value(); }

// A failed query counts as 0 and looks like an empty queue; CanReadQueueState tells the two apart.
DWORD DriverInputCount(HANDLE port) { return QueueState(port).value_or(COMSTAT{}).cbInQue; }

DWORD DriverOutputCount(HANDLE port) { return QueueState(port).value_or(COMSTAT{}).cbOutQue; }

void SwitchSevenBit(tagCOMCTL& comm, bool on) { comm.io.sevenBit = on; }

bool WriteSynchronously(tagCOMCTL& comm, std::string_view data) {
  Deadline deadline(DurationOf(comm.io.OutputTimeOut));
  while (!data.empty() && comm.IsPortOpen()) {
    // With a buffer size of 4096 and 4000 bytes waiting, the next piece is at most 96 bytes.
    const int room = comm.line.OutBufferSize - static_cast<int>(DriverOutputCount(comm.Port()));
    if (room <= 0) {
      if (deadline.HasPassed() || !CommYield(comm) || !MayWait(comm)) return false;
      continue;
    }
    std::string piece(data.substr(0, room));
    if (comm.io.sevenBit) {
      for (char& byte : piece) byte = kSevenBitTable[byte & 0x7F];
    }
    OverlappedIo io(comm.Port());
    io.Write(piece);
    // A write that completes with nothing transferred ends the loop, which could otherwise repeat
    // without progress.
    if (io.Wait(INFINITE) != OverlappedIo::Status::kDone || io.Transferred().empty()) return false;
    TraceWritten(comm, io.Transferred());
    data.remove_prefix(io.Transferred().size());
    // Progress restarts the time, so a long text may take longer than OutputTimeOut in total.
    deadline = Deadline(DurationOf(comm.io.OutputTimeOut));
  }
  return data.empty();
}

size_t CPortReader::Read(std::span<char> buffer) {
  const size_t length = std::min<size_t>(buffer.size(), DriverInputCount(m_port));
  if (length == 0) return 0;
  m_io.Read(length);
  m_io.Wait(kReadLimit);
  m_io.Cancel();
  return m_io.Transferred().copy(buffer.data(), buffer.size());
}

// The count is tested before the time, so bytes that already wait give true whatever the limit.
bool CPortReader::WaitForCount(DWORD count, DWORD milliseconds) const {
  for (const Deadline deadline(milliseconds); DriverInputCount(m_port) < count; Sleep(kPollingStep)) {
    if (deadline.HasPassed()) return false;
  }
  return true;
}

void CPortReader::Close() {
  m_io.Cancel();
  m_port = INVALID_HANDLE_VALUE;
}
