#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/sync.h"

// One overlapped operation at a time on a port. It owns all that the driver writes to or reads from, and ends a pending
// operation before it gives that up.
class OverlappedIo {
 public:
  enum class Status { kDone, kPending, kFailed };

  // The port has to stay open while an operation is pending.
  explicit OverlappedIo(HANDLE port) : m_port(port) {}
  OverlappedIo(const OverlappedIo&) = delete;
  OverlappedIo& operator=(const OverlappedIo&) = delete;
  ~OverlappedIo() { Cancel(); }

  // After kFailed the reason is in GetLastError.
  Status Read(size_t length);
  Status Write(std::string_view data);
  // For one of the events in the port's mask. Cancelling it clears the mask.
  Status WaitForPortEvent();

  // Waits for a pending operation, or until `interrupt` is signalled.
  Status Wait(DWORD milliseconds, HANDLE interrupt = nullptr);
  void Cancel();

  // The bytes that the last operation moved, also when it was cancelled.
  std::string_view Transferred() const;

 private:
  struct Block {
    OVERLAPPED overlapped{};
    KernelEvent event;
    std::string buffer;
    DWORD count = 0;
    DWORD portEvents = 0;
    bool isPortEvent = false;
  };

  bool Prepare();
  Status Started(BOOL result);

  HANDLE m_port;
  std::unique_ptr<Block> m_block;
  Status m_status = Status::kDone;
};
