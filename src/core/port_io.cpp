#include "core/port_io.h"

#include <algorithm>

#include "core/events.h"
#include "core/trace.h"
#include "core/yield.h"
#include "platform/messages.h"
#include "platform/runtime_error.h"

namespace {

constexpr DWORD kWaitBeforeYield = 500;

// Keeps the host's window alive while the driver takes its time. False when the wait was given up.
bool AwaitCompletion(tagCOMCTL& comm, OverlappedIo& io) {
  while (io.Wait(kWaitBeforeYield) == OverlappedIo::Status::kPending) {
    const bool goOn = IsOnThreadOf(comm.Window()) ? CommYield(comm) : !WorkerThread::IsStopRequested();
    if (!goOn || !MayWait(comm)) return false;
  }
  return true;
}

}  // namespace

QueueCounts GetCommQueueCounts(tagCOMCTL& comm) {
  COMSTAT status;
  CheckCommErrors(comm, status);
  return {static_cast<int>(status.cbInQue + comm.io.givenBack.GetCount()),
          static_cast<int>(comm.io.outputQueue.GetUnsent(status.cbOutQue))};
}

int ReadCommPort(tagCOMCTL& comm, std::span<char> buffer) {
  const size_t length = std::min<size_t>(buffer.size(), GetCommQueueCounts(comm).in);
  if (length == 0 || !comm.IsPortOpen()) return 0;

  // A read that brings less than the driver counted leaves no stale bytes among those asked for.
  std::fill_n(buffer.data(), length, '\0');
  std::string data = comm.io.givenBack.Take(length);
  if (data.size() < length) {
    OverlappedIo io(comm.Port());
    io.Read(length - data.size());
    if (!AwaitCompletion(comm, io)) io.Cancel();
    TraceRead(comm, io.Transferred());
    data += io.Transferred();
  }
  if (data.empty()) return 0;
  ++comm.events.inputChanges;
  return static_cast<int>(data.copy(buffer.data(), buffer.size()));
}

std::optional<char> ReadCommChar(tagCOMCTL& comm) {
  char character = 0;
  return ReadCommPort(comm, {&character, 1}) == 1 ? std::optional(character) : std::nullopt;
}

std::string AwaitCommInput(tagCOMCTL& comm, OverlappedIo& io, size_t most, DWORD milliseconds, HANDLE interrupt) {
  if (comm.io.givenBack.GetCount() > 0) return comm.io.givenBack.Take();
  io.Read(most);
  return FinishCommInput(comm, io, milliseconds, interrupt);
}

bool StartCommInput(tagCOMCTL& comm, OverlappedIo& io, size_t most) {
  return comm.io.givenBack.GetCount() == 0 && io.Read(most) != OverlappedIo::Status::kFailed;
}

std::string FinishCommInput(tagCOMCTL& comm, OverlappedIo& io, DWORD milliseconds, HANDLE interrupt) {
  io.Wait(milliseconds, interrupt);
  io.Cancel();
  TraceRead(comm, io.Transferred());
  return std::string(io.Transferred());
}

bool QueueOutput(tagCOMCTL& comm, std::string_view data) { return comm.io.outputQueue.Write(data); }

int WriteDirectly(tagCOMCTL& comm, std::string_view data) {
  if (data.empty() || !comm.IsPortOpen()) return 0;
  // A handler that runs during the wait may start a write of its own.
  while (const std::shared_ptr<OverlappedIo> previous = comm.io.directWrite) {
    if (!AwaitCompletion(comm, *previous) || !comm.IsPortOpen()) throw RuntimeError(ERROR_OPERATION_ABORTED);
    if (comm.io.directWrite == previous) comm.io.directWrite.reset();
  }

  const auto io = comm.io.directWrite = std::make_shared<OverlappedIo>(comm.Port());
  if (io->Write(data) == OverlappedIo::Status::kFailed) {
    const DWORD error = GetLastError();
    ReportCommErrors(comm);
    throw RuntimeError(error);
  }
  const size_t written = io->Transferred().size();
  RearmThresholds(comm);
  return static_cast<int>(written);
}

void PurgeCommInput(tagCOMCTL& comm) {
  comm.io.givenBack.Take();
  if (comm.IsPortOpen()) PurgeComm(comm.Port(), PURGE_RXCLEAR);
}

void PurgeCommOutput(const tagCOMCTL& comm) {
  if (comm.IsPortOpen()) PurgeComm(comm.Port(), PURGE_TXCLEAR);
}
