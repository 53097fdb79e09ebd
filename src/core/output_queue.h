#pragma once

#include <windows.h>

#include <span>
#include <string_view>

#include "core/ring_buffer.h"
#include "platform/overlapped.h"
#include "platform/sync.h"
#include "platform/worker_thread.h"

// Output on its way to the port, and the thread that writes it, so that no caller ever waits for the device.
// Bytes that are queued while no writer runs wait for the next one.
class COutputQueue {
 public:
  explicit COutputQueue(size_t capacity) : m_ring(capacity) {}

  // False when a writer runs already, or none can be started.
  bool Start(HANDLE port);
  void Stop();

  // All of the data or none. For any thread, as are all below.
  bool Write(std::string_view data);
  // Empties the queue and the driver's transmit buffer, and drops what the writer holds.
  void Purge();
  bool SetCapacity(size_t capacity) { return m_ring.SetCapacity(capacity); }

  size_t GetCount() const { return m_ring.GetCount(); }
  size_t GetRoom() const { return m_ring.GetRoom(); }
  // All that is not yet sent, given the driver's transmit count. The chunk that the writer holds is in neither count
  // until the driver takes it, and some drivers never count a pending write.
  size_t GetUnsent(size_t inDriver) const;
  // Waits until the driver has taken all that was queued, and may end sooner. False, at once, when it already has.
  bool WaitForWriter(DWORD milliseconds, HANDLE interrupt) const;

 private:
  static constexpr DWORD kStopLimit = 1000;

  void Run(const KernelEvent& stop);
  void WriteChunk(OverlappedIo& io, std::string_view chunk, const KernelEvent& stop);
  size_t WriteOverlapped(OverlappedIo& io, std::string_view data, const KernelEvent& stop);
  size_t TakeChunk(std::span<char> chunk);
  bool IsChunkPurged() const;
  // False when the chunk in hand was purged.
  bool SetInHand(size_t count);

  mutable CriticalSection m_lock;  // taken before the ring's own
  CRingBuffer m_ring;
  HANDLE m_port = INVALID_HANDLE_VALUE;  // changes only while no writer runs
  size_t m_inHand = 0;
  bool m_isChunkPurged = false;
  KernelEvent m_drained{KernelEvent::Kind::kAutoReset};
  WorkerThread m_writer{kStopLimit};  // last, so that it is stopped first
};

inline void StopOutputQueue(COutputQueue* queue) {
  if (queue) queue->Stop();
}
