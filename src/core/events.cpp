#include "core/events.h"

#include "core/comm_window.h"
#include "core/port_io.h"
#include "core/send_receive.h"
#include "core/transfer_link.h"
#include "platform/messages.h"

namespace {

constexpr UINT_PTR kPollingTimer = 1;
// A modem's driver does not report every character, and a call can end on a silent line.
constexpr int kTapiInterval = 55;
constexpr int kFirstErrorCode = 1000;

struct FlagEvent {
  DWORD flag;
  int code;
};

// Both in the order of delivery.
constexpr FlagEvent kErrorEvents[] = {{CE_BREAK, PW_ERROR_BREAK},     {CE_FRAME, PW_ERROR_FRAMING},
                                      {CE_OVERRUN, PW_ERROR_OVERRUN}, {CE_RXOVER, PW_ERROR_RECEIVE_OVERFLOW},
                                      {CE_RXPARITY, PW_ERROR_PARITY}, {CE_TXFULL, PW_ERROR_TRANSMIT_FULL}};
constexpr FlagEvent kLineEvents[] = {
    {MS_CTS_ON, PW_EVENT_CTS}, {MS_DSR_ON, PW_EVENT_DSR}, {MS_RING_ON, PW_EVENT_RING}, {MS_RLSD_ON, PW_EVENT_CARRIER}};

void FireEvents(tagCOMCTL& comm, std::span<const FlagEvent> table, DWORD flags) {
  for (const FlagEvent& event : table) {
    if (flags & event.flag) NotifyCommEvent(comm, event.code);
  }
}

void FireCommErrorEvents(tagCOMCTL& comm, DWORD errors) { FireEvents(comm, kErrorEvents, errors); }

void CheckModemStatusChange(tagCOMCTL& comm) {
  DWORD status = 0;
  if (!comm.IsPortOpen() || !GetCommModemStatus(comm.Port(), &status)) return;
  const DWORD changed = status ^ std::exchange(comm.events.lastModemStatus, status);
  const DWORD endOfRing = MS_RING_ON & ~status;
  FireEvents(comm, kLineEvents, changed & ~endOfRing);
}

void RaiseThresholdEvent(tagCOMCTL& comm, int code) {
  if (!comm.IsPortOpen()) return;
  NotifyCommEvent(comm, code);
  RearmThresholds(comm);
}

void TellWindow(const tagCOMCTL& comm, int code) {
  const HWND window = comm.Window();
  const HWND eventWindow = comm.identity.eventWindow;
  if (const HWND target = eventWindow ? eventWindow : GetParent(window)) {
    SendMessageA(target, WM_COMMAND, GetDlgCtrlID(window), MAKELPARAM(LOWORD(window), code));
  } else {
    SendMessageA(window, kCommEventMessage, code, 0);
  }
}

void StoreAndNotify(HWND window, int CommEventState::*field, int value, bool isAccepted = true) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    if (isAccepted) comm.events.*field = value;
    StartCommNotify(comm);
  });
}

}  // namespace

bool StartCommNotify(tagCOMCTL& comm) {
  CommEventState& events = comm.events;
  if (!comm.IsPortOpen()) return false;
  if (ReceivesAutomatically(events.AutoProcess)) events.RThreshold = 1;
  if (events.timerId || events.monitor) return true;

  const auto poll = [&](int interval) { events.timerId = SetTimer(comm.Window(), kPollingTimer, interval, nullptr); };
  if (events.Interval != 0) {
    poll(events.Interval);
    return true;
  }
  events.monitor = std::make_unique<CMonitorThread>(comm);
  const CommOwner* owner = comm.identity.owner;
  if ((owner && owner->IsTapiConnected()) || !events.monitor->HasStarted()) poll(kTapiInterval);
  return true;
}

void StopPolling(tagCOMCTL& comm) {
  if (comm.events.timerId) KillTimer(comm.Window(), kPollingTimer);
  comm.events.timerId = 0;
}

void OnCommTimer(tagCOMCTL& comm) {
  CommEventState& events = comm.events;
  if (IsTransferRunning(comm) || !comm.IsPortOpen()) return;
  const QueueCounts counts = GetCommQueueCounts(comm);
  if (std::exchange(events.lastInCount, counts.in) != counts.in) ++events.inputChanges;

  const bool isInputOpen = comm.io.secretReaders == 0;
  if (ReceivesAutomatically(events.AutoProcess)) {
    if (isInputOpen && comm.io.heldReaders == 0) ReceivePump(comm);
  } else {
    if (isInputOpen && events.RThreshold != 0 && counts.in >= events.RThreshold) {
      RaiseThresholdEvent(comm, PW_EVENT_RECEIVE);
    }
    if (events.SThreshold != 0 && counts.out <= events.SThreshold) RaiseThresholdEvent(comm, PW_EVENT_SEND);
  }
  CheckModemStatusChange(comm);
}

void NotifyCommEvent(tagCOMCTL& comm, int code) {
  if (!comm.IsAlive()) return;
  const HWND window = comm.Window();
  const PortwrightEventHandler callback = comm.events.eventCallback;
  if (!callback && !IsOnThreadOf(window)) {
    // Stored over there, or an event of the window's own thread could replace the code before it is read.
    WorkerThread::SendUnlessStopped(window, kRaiseEventMessage, code, 0);
    return;
  }
  comm.events.lastEvent = code;
  if (code >= kFirstErrorCode) comm.events.pendingError = code;
  if (callback) {
    const int onWorker = !IsOnThreadOf(window);
    comm.events.callbacksOnWorkers += onWorker;
    callback(window, GetDlgCtrlID(window), code);
    comm.events.callbacksOnWorkers -= onWorker;
  } else {
    TellWindow(comm, code);
  }
  comm.events.pendingError = 0;
}

bool CheckCommErrors(tagCOMCTL& comm, COMSTAT& status) {
  DWORD errors = 0;
  if (!comm.IsPortOpen() || !ClearCommError(comm.Port(), &errors, &status)) {
    status = {};
    return false;
  }
  FireCommErrorEvents(comm, errors);
  return true;
}

void ReportCommErrors(tagCOMCTL& comm) {
  COMSTAT status;
  CheckCommErrors(comm, status);
}

void RearmThresholds(tagCOMCTL& comm) { GetCommQueueCounts(comm); }

int WINAPI GetLastCommError(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) {
    if (comm.events.pendingError == 0) ReportCommErrors(comm);
    return comm.events.pendingError.exchange(0);
  });
}

void WINAPI ClearLastCommError(HWND window) {
  WithRecord(window, [](tagCOMCTL& comm) { comm.events.pendingError = 0; });
}

void WINAPI SetAutoProcess(HWND window, int mode) { StoreAndNotify(window, &CommEventState::AutoProcess, mode); }

void WINAPI SetInterval(HWND window, int milliseconds) {
  StoreAndNotify(window, &CommEventState::Interval, milliseconds);
}

void WINAPI SetRThreshold(HWND window, int count) {
  StoreAndNotify(window, &CommEventState::RThreshold, count, count >= 0);
}

void WINAPI SetSThreshold(HWND window, int count) {
  StoreAndNotify(window, &CommEventState::SThreshold, count, count >= 0);
}
