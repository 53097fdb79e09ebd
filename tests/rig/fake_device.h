#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

#include "platform/sync.h"
#include "rig/import_hook.h"

// What a real port has and a pseudo-terminal lacks. While one exists it holds for every port that the library uses, so
// it has to outlive the library's use of them. The bytes still go over the cable.
class FakeDevice {
 public:
  FakeDevice();

  // What the device shows.
  std::atomic<DWORD> lines = MS_CTS_ON | MS_DSR_ON;
  std::atomic<DWORD> errors = 0;     // cleared when they are read
  std::atomic<DWORD> openError = 0;  // ERROR_ACCESS_DENIED is a port that another program holds
  std::atomic<bool> refusesState = false;
  std::atomic<bool> isUnplugged = false;  // every call fails at once
  std::atomic<bool> dtrHangsUp = true;    // the carrier goes with DTR, as a modem's does
  std::atomic<bool> holdsOutput = false;  // takes no bytes, as with CTS held off under hardware flow control

  // What the library did.
  std::atomic<bool> dtr = false;
  std::atomic<bool> rts = false;
  std::atomic<bool> isBreaking = false;
  std::atomic<DWORD> inQueueSize = 0;
  std::atomic<DWORD> outQueueSize = 0;
  std::atomic<int> failedCalls = 0;
  std::atomic<int> pendingWaits = 0;  // calls of WaitCommEvent that had to wait
  DCB State() const;
  // The arguments of EscapeCommFunction, in order.
  std::vector<DWORD> Escapes() const;

 private:
  void HookOpening();
  void HookState();
  void HookLines();
  void HookData();
  bool Fails(HANDLE handle);
  void SetDtr(bool on);

  mutable CriticalSection m_lock;
  DCB m_state{};
  std::vector<DWORD> m_escapes;
  std::vector<ImportHook> m_hooks;
};

// Moves the library's clock, so that a test need not sit through a time-out.
class FakeClock {
 public:
  FakeClock();

  void Advance(DWORD milliseconds) { m_offset += milliseconds; }
  void SetTo(DWORD tick);
  // The tick count that the library sees.
  DWORD Now() const;

 private:
  std::atomic<DWORD> m_offset = 0;
  ImportHook m_hook;
};
