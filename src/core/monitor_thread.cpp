#include "core/monitor_thread.h"

#include "core/comm_record.h"
#include "core/transfer_link.h"

namespace {

// An unplugged adapter fails every wait at once.
constexpr DWORD kPauseAfterFailure = 100;
// Some drivers report a character again and again for as long as it is unread. One or two ticks that find nothing new
// are normal, and pausing after those could overrun the driver's buffer.
constexpr int kIdleTicksBeforePause = 3;
constexpr DWORD kPause = 20;

}  // namespace

CMonitorThread::CMonitorThread(tagCOMCTL& comm) {
  // Here and not on the thread, or a character that came before the thread ran would go unnoticed.
  SetCommMask(comm.Port(), EV_RXCHAR);
  m_thread.Start([record = comm.shared_from_this(), port = comm.Port()](const KernelEvent& stop) {
    const ComApartment apartment;
    Run(*record, port, stop);
  });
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
    WorkerThread::SendUnlessStopped(comm.Window(), WM_TIMER, 0, 0);
    idleTicks = comm.events.inputChanges == changes ? std::min(idleTicks + 1, kIdleTicksBeforePause) : 0;
    pause = idleTicks == kIdleTicksBeforePause ? kPause : 0;
  }
}
