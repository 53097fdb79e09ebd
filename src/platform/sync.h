// Locks and events.
#pragma once

#include <windows.h>

#include "platform/handle.h"

// May be entered again by the thread that holds it.
class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&m_section); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  ~CriticalSection() { DeleteCriticalSection(&m_section); }

  void Enter() { EnterCriticalSection(&m_section); }
  void Leave() { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION m_section{};
};

class [[nodiscard]] ScopedLock {
 public:
  explicit ScopedLock(CriticalSection& section) : m_section(section) { section.Enter(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  ~ScopedLock() { m_section.Leave(); }

 private:
  CriticalSection& m_section;
};

class KernelEvent {
 public:
  enum class Kind { kManualReset, kAutoReset };

  explicit KernelEvent(Kind kind = Kind::kManualReset)
      : m_event(CreateEventA(nullptr, kind == Kind::kManualReset, FALSE, nullptr)) {}

  // False when the system had no event to give.
  explicit operator bool() const { return static_cast<bool>(m_event); }
  HANDLE Get() const { return m_event.Get(); }
  void Set() const { SetEvent(Get()); }
  void Reset() const { ResetEvent(Get()); }
  bool Wait(DWORD milliseconds) const { return WaitForSingleObject(Get(), milliseconds) == WAIT_OBJECT_0; }

 private:
  UniqueHandle m_event;
};
