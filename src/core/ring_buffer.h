#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/sync.h"

// Bytes on their way from one thread to another.
class CRingBuffer {
 public:
  // The capacity is 0 when the memory cannot be had.
  explicit CRingBuffer(size_t capacity);

  // All of the data or none.
  bool Write(std::string_view data);
  // One contiguous piece: what has wrapped comes with the next read.
  size_t Read(std::span<char> destination);
  void Reset();
  // Keeps the queued bytes, and fails when they would not fit.
  bool SetCapacity(size_t capacity);

  size_t GetCount() const;
  size_t GetRoom() const;
  // Set while bytes are queued. It resets itself for the thread that it wakes, which then reads. Bytes that were
  // written between that wake and the read have set it again, so that the next wake may find nothing.
  const KernelEvent& DataEvent() const { return m_dataEvent; }

 private:
  mutable CriticalSection m_lock;
  std::vector<char> m_buffer;
  size_t m_count = 0;
  size_t m_readIndex = 0;
  KernelEvent m_dataEvent{KernelEvent::Kind::kAutoReset};
};
