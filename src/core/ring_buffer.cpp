#include "core/ring_buffer.h"

#include <algorithm>

#include "platform/scope.h"

CRingBuffer::CRingBuffer(size_t capacity) { SetCapacity(capacity); }

bool CRingBuffer::Write(std::string_view data) {
  const ScopedLock lock(m_lock);
  if (data.size() > GetRoom()) return false;
  if (data.empty()) return true;
  const size_t writeIndex = (m_readIndex + m_count) % m_buffer.size();
  const size_t beforeEnd = data.copy(&m_buffer[writeIndex], m_buffer.size() - writeIndex);
  data.copy(m_buffer.data(), data.size(), beforeEnd);
  m_count += data.size();
  m_dataEvent.Set();
  return true;
}

size_t CRingBuffer::Read(std::span<char> destination) {
  const ScopedLock lock(m_lock);
  if (m_count == 0) return 0;
  const size_t length = std::min({destination.size(), m_count, m_buffer.size() - m_readIndex});
  std::copy_n(&m_buffer[m_readIndex], length, destination.data());
  m_readIndex = (m_readIndex + length) % m_buffer.size();
  m_count -= length;
  // The wait that woke the reader has reset the event. To reset it here as well would cost a call to the system for
  // every answer that a transfer sends.
  if (m_count > 0) m_dataEvent.Set();
  return length;
}

void CRingBuffer::Reset() {
  const ScopedLock lock(m_lock);
  m_count = m_readIndex = 0;
  m_dataEvent.Reset();
}

bool CRingBuffer::SetCapacity(size_t capacity) {
  const ScopedLock lock(m_lock);
  if (capacity < m_count) return false;
  std::rotate(m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(m_readIndex), m_buffer.end());
  m_readIndex = 0;
  return ResultOr(false, [&] {
    m_buffer.resize(capacity);
    return true;
  });
}

size_t CRingBuffer::GetCount() const {
  const ScopedLock lock(m_lock);
  return m_count;
}

size_t CRingBuffer::GetRoom() const {
  const ScopedLock lock(m_lock);
  return m_buffer.size() - m_count;
}
