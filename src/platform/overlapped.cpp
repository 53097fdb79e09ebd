#include "platform/overlapped.h"

#include <tuple>

namespace {

// Well within the time that a worker is given to stop.
constexpr DWORD kCancelLimit = 500;
constexpr DWORD kCancelStep = 50;

}  // namespace

bool OverlappedIo::Prepare() {
  Cancel();
  if (!m_block || !m_block->event) m_block = std::make_unique<Block>();
  m_block->overlapped = {};
  m_block->overlapped.hEvent = m_block->event.Get();
  m_block->count = 0;
  m_block->isPortEvent = false;
  return static_cast<bool>(m_block->event);
}

OverlappedIo::Status OverlappedIo::Started(BOOL result) {
  if (result) return m_status = Status::kDone;
  return m_status = GetLastError() == ERROR_IO_PENDING ? Status::kPending : Status::kFailed;
}

OverlappedIo::Status OverlappedIo::Read(size_t length) {
  if (!Prepare()) return m_status = Status::kFailed;
  m_block->buffer.assign(length, '\0');
  return Started(ReadFile(m_port, m_block->buffer.data(), length, &m_block->count, &m_block->overlapped));
}

OverlappedIo::Status OverlappedIo::Write(std::string_view data) {
  if (!Prepare()) return m_status = Status::kFailed;
  m_block->buffer = data;
  return Started(WriteFile(m_port, m_block->buffer.data(), data.size(), &m_block->count, &m_block->overlapped));
}

OverlappedIo::Status OverlappedIo::WaitForPortEvent() {
  if (!Prepare()) return m_status = Status::kFailed;
  m_block->isPortEvent = true;
  m_block->event.Reset();  // Wine leaves it as it was.
  return Started(WaitCommEvent(m_port, &m_block->portEvents, &m_block->overlapped));
}

OverlappedIo::Status OverlappedIo::Wait(DWORD milliseconds, HANDLE interrupt) {
  if (m_status != Status::kPending) return m_status;
  const HANDLE events[] = {m_block->event.Get(), interrupt};
  if (WaitForMultipleObjects(interrupt ? 2 : 1, events, FALSE, milliseconds) != WAIT_OBJECT_0) return m_status;
  const BOOL succeeded = GetOverlappedResult(m_port, &m_block->overlapped, &m_block->count, FALSE);
  return m_status = succeeded ? Status::kDone : Status::kFailed;
}

void OverlappedIo::Cancel() {
  if (m_status != Status::kPending) return;
  // A change of the mask is the one way to end a wait for a port event that every driver honours.
  if (m_block->isPortEvent) SetCommMask(m_port, 0);
  // A request that meets the operation just as it moves a part of its bytes can go unheard.
  for (DWORD waited = 0; waited < kCancelLimit && m_status == Status::kPending; waited += kCancelStep) {
    CancelIoEx(m_port, &m_block->overlapped);
    Wait(kCancelStep);
  }
  if (m_status == Status::kPending) {
    // The driver may yet write to the block, so it can never be freed.
    std::ignore = m_block.release();
    m_status = Status::kFailed;
  }
}

std::string_view OverlappedIo::Transferred() const {
  if (!m_block || m_status == Status::kPending) return {};
  return std::string_view(m_block->buffer).substr(0, m_block->count);
}
