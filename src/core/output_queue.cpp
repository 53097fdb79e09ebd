#include "core/output_queue.h"

#include <algorithm>
#include <array>

namespace {

constexpr size_t kChunkSize = 1024;
constexpr DWORD kIdleWait = 1000;
// An unplugged adapter fails every write at once.
constexpr DWORD kPauseAfterFailure = 100;

}  // namespace

bool COutputQueue::Start(HANDLE port) {
  const ScopedLock lock(m_lock);
  if (IsHandle(m_port)) return false;
  m_port = port;
  if (m_writer.Start([this](const KernelEvent& stop) { Run(stop); })) return true;
  m_port = INVALID_HANDLE_VALUE;
  return false;
}

void COutputQueue::Stop() {
  m_writer.Stop();
  const ScopedLock lock(m_lock);
  m_port = INVALID_HANDLE_VALUE;
  SetInHand(0);
}

bool COutputQueue::Write(std::string_view data) {
  const ScopedLock lock(m_lock);
  return m_ring.Write(data);
}

void COutputQueue::Purge() {
  const ScopedLock lock(m_lock);
  if (IsHandle(m_port)) PurgeComm(m_port, PURGE_TXABORT | PURGE_TXCLEAR);
  m_ring.Reset();
  // The writer would find its write cut short and send the rest of the chunk.
  m_isChunkPurged = true;
  SetInHand(0);
}

size_t COutputQueue::GetUnsent(size_t inDriver) const {
  const ScopedLock lock(m_lock);
  return m_ring.GetCount() + std::max(m_inHand, inDriver);
}

bool COutputQueue::WaitForWriter(DWORD milliseconds, HANDLE interrupt) const {
  if (GetUnsent(0) == 0) return false;
  const HANDLE events[] = {m_drained.Get(), interrupt};
  WaitForMultipleObjects(std::size(events), events, FALSE, milliseconds);
  return true;
}

size_t COutputQueue::TakeChunk(std::span<char> chunk) {
  const ScopedLock lock(m_lock);
  m_isChunkPurged = false;
  return m_inHand = m_ring.Read(chunk);
}

bool COutputQueue::IsChunkPurged() const {
  const ScopedLock lock(m_lock);
  return m_isChunkPurged;
}

bool COutputQueue::SetInHand(size_t count) {
  const ScopedLock lock(m_lock);
  m_inHand = m_isChunkPurged ? 0 : count;
  if (GetUnsent(0) == 0) m_drained.Set();
  return !m_isChunkPurged;
}

void COutputQueue::Run(const KernelEvent& stop) {
  OverlappedIo io(m_port);
  std::array<char, kChunkSize> chunk{};
  const HANDLE events[] = {stop.Get(), m_ring.DataEvent().Get()};
  for (;;) {
    const DWORD woken = WaitForMultipleObjects(std::size(events), events, FALSE, kIdleWait);
    if (woken == WAIT_TIMEOUT) continue;
    if (woken != WAIT_OBJECT_0 + 1) return;
    WriteChunk(io, {chunk.data(), TakeChunk(chunk)}, stop);
  }
}

void COutputQueue::WriteChunk(OverlappedIo& io, std::string_view chunk, const KernelEvent& stop) {
  while (!chunk.empty()) {
    const size_t written = WriteOverlapped(io, chunk, stop);
    chunk.remove_prefix(written);
    if (!SetInHand(chunk.size())) return;
    if (!chunk.empty() && stop.Wait(written > 0 ? 0 : kPauseAfterFailure)) return;
  }
}

size_t COutputQueue::WriteOverlapped(OverlappedIo& io, std::string_view data, const KernelEvent& stop) {
  // A purge aborts the write that has started, and no more of its chunk may follow.
  if (IsChunkPurged()) return 0;
  if (io.Write(data) == OverlappedIo::Status::kFailed) {
    DWORD errors = 0;
    ClearCommError(m_port, &errors, nullptr);
  }
  io.Wait(INFINITE, stop.Get());
  io.Cancel();
  return io.Transferred().size();
}
