// Reading and writing on the caller's own thread, without the queue and the monitor. Of these the library itself
// uses only DriverInputCount at present.
#pragma once

#include <windows.h>

#include <span>
#include <string_view>

#include "core/comm_record.h"

// These three clear the port's error flags without raising events.
bool CanReadQueueState(HANDLE port);
DWORD DriverInputCount(HANDLE port);
DWORD DriverOutputCount(HANDLE port);

// Whether WriteSynchronously sends seven bits of each byte.
void SwitchSevenBit(tagCOMCTL& comm, bool on);

// Writes as the driver's queue has room, and gives up when it has had none for OutputTimeOut.
bool WriteSynchronously(tagCOMCTL& comm, std::string_view data);

class CPortReader {
 public:
  explicit CPortReader(HANDLE port) : m_port(port), m_io(port) {}

  // At most what the driver holds; 0 on failure.
  size_t Read(std::span<char> buffer);
  // False when fewer bytes wait at the end of the time.
  bool WaitForCount(DWORD count, DWORD milliseconds) const;
  void Close();

 private:
  HANDLE m_port;
  OverlappedIo m_io;
};
