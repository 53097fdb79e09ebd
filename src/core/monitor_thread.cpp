#include "core/monitor_thread.h"

#include "core/comm_record.h"
#include "core/synchronous_io.h"
#include "core/transfer_link.h"

namespace {

// An unplugged adapter fails every wait at once.
constexpr DWORD kPauseAfterFailure = 100;
// Some drivers report a character again and again for as long as it is unread. One or two ticks that find nothing new
// are normal, and pausing after those could overrun the driver's buffer.
constexpr int kIdleTicksBeforePause = 3;
constexpr DWORD kPause = 20;

void WakeWindow(const tagCOMCTL& comm) { WorkerThread::SendUnlessStopped(comm.Window(), WM_TIMER, 0, 0); }

}  // namespace

CMonitorThread::CMonitorThread(tagCOMCTL& comm) {
  // Here and not on the thread, or a character that came before the thread ran would go unnoticed.
  SetCommMask(comm.Port(), EV_RXCHAR);
  // Windows never reports what came before the mask was set: a device's greeting, or the start of an adopted call.
  const bool isInputWaiting = DriverInputCount(comm.Port()) > 0;
  m_thread.Start(std::bind_front(ThreadProc, comm.shared_from_this(), comm.Port(), isInputWaiting));
}

void CMonitorThread::ThreadProc(const CommRef& comm, HANDLE port, bool isInputWaiting, const KernelEvent& stop) {
  const ComApartment apartment;
  if (isInputWaiting) WakeWindow(*comm);
  Run(*comm, port, stop);
}

void CMonitorThread::Run(const tagCOMCTL& comm, HANDLE port, const KernelEvent& stop) {
  OverlappedIo arrival(port);
  int idleTicks = 0;
  for (DWORD pause = 0; !stop.Wait(pause);) {
    if (IsTransferRunning(comm)) {
      pause = kPause;
      continue;
    }
    arrival.WaitForPortEvent();
    if (arrival.Wait(INFINITE, stop.Get()) != OverlappedIo::Status::kDone) {
      pause = kPauseAfterFailure;
      continue;
    }
    const unsigned changes = comm.events.inputChanges;
    WakeWindow(comm);
    idleTicks = comm.events.inputChanges == changes ? std::min(idleTicks + 1, kIdleTicksBeforePause) : 0;
    pause = idleTicks == kIdleTicksBeforePause ? kPause : 0;
  }
}
