#pragma once

#include <windows.h>

#include <memory>

#include "platform/worker_thread.h"

struct tagCOMCTL;

// Waits for characters on an open port and wakes the comm window with WM_TIMER, so that an idle port costs nothing.
// It has to be destroyed before the port is closed.
class CMonitorThread {
 public:
  explicit CMonitorThread(tagCOMCTL& comm);
  virtual ~CMonitorThread() = default;

  bool HasStarted() const { return m_thread.Handle() != nullptr; }

 private:
  static constexpr DWORD kStopLimit = 2000;

  static void ThreadProc(const std::shared_ptr<tagCOMCTL>& comm, HANDLE port, bool isInputWaiting,
                         const KernelEvent& stop);
  static void Run(const tagCOMCTL& comm, HANDLE port, const KernelEvent& stop);

  WorkerThread m_thread{kStopLimit};
};
