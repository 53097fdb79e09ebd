// The course of a transfer, from preparing the port to the report of its end.
#include <map>

#include "platform/scope.h"
#include "transfer/engines.h"
#include "transfer/runtime/transfer_run.h"
#include "transfer/services.h"

namespace {

constexpr DWORD kLongestRead = 20;

// A host may keep the progress dialog's data, the address of a run's record, for longer than the run lives.
struct LiveRuns {
  CriticalSection lock;
  std::map<const _TRANSFER*, std::weak_ptr<TransferRun>> byRecord;
};

// Never destroyed, like the runs that a host leaves behind while the process ends.
LiveRuns& Live() {
  static auto* const live = new LiveRuns;
  return *live;
}

// For another program that waits for the end of a transfer.
void SignalEndOfTransfer() {
  const UniqueHandle event(OpenEventA(EVENT_MODIFY_STATE, TRUE, "LINKANDPORTKELEVENT"));
  if (event) SetEvent(event.Get());
}

}  // namespace

TransferRun::TransferRun(std::shared_ptr<TransferOwner> owner, TransferEpoch epoch, std::optional<int> protocol)
    : m_owner(std::move(owner)),
      m_state(m_owner->State()),
      m_epoch(epoch),
      m_protocol(protocol),
      m_logsTransfers(m_owner->LogsTransfers()),
      m_port(m_owner->Port()),
      m_reader(m_port),
      m_behind(m_port) {}

std::shared_ptr<TransferRun> TransferRun::Create(std::shared_ptr<TransferOwner> owner, TransferEpoch epoch,
                                                 std::optional<int> protocol) {
  // Apart from its count, or the list's reference would keep the memory of a run that has gone.
  // NOLINTNEXTLINE(modernize-make-shared)
  std::shared_ptr<TransferRun> run(new TransferRun(std::move(owner), epoch, protocol));
  const ScopedLock lock(Live().lock);
  std::erase_if(Live().byRecord, [](const auto& entry) { return entry.second.expired(); });
  // A new run may have the address of one that has gone.
  Live().byRecord[&run->Record()] = run;
  return run;
}

std::shared_ptr<TransferRun> FindLiveRun(const _TRANSFER* record) {
  const ScopedLock lock(Live().lock);
  const auto found = Live().byRecord.find(record);
  return found == Live().byRecord.end() ? nullptr : found->second.lock();
}

void TransferRun::TransferThread(const KernelEvent& stop) {
  const ComApartment apartment;
  if (!m_owner->Window()) {
    MessageBoxA(nullptr, "This program should only be run\nby Portwright.", "File Transfer", MB_ICONSTOP);
    return;
  }
  m_stop = &stop;
  // The end is recorded where its event is delivered, so a host cannot see the one and then miss the other.
  // A success is not the end while names are queued.
  bool succeeded = false;
  do {
    succeeded = ResultOr(false, [&] { return RunSession(); });
    TakeStepWhereEventsGo(*m_owner, m_epoch, succeeded ? kStepSucceed : kStepFail);
  } while (succeeded && xfFilesLeft(m_transfer) > 0);
  // Also after a port that could not be prepared: a program that waits would otherwise wait for ever.
  SignalEndOfTransfer();
}

bool TransferRun::RunSession() {
  if (m_protocol) xfLogProtocol(m_transfer, *m_protocol);
  m_transfer.protocol = m_protocol ? *m_protocol : xfGetProtocol(m_transfer);
  m_transfer.isRequestedByFarSide = m_protocol.has_value();
  const ScopeExit restore([&] { RestoreTransferPort(); });
  if (!PrepareTransferPort()) return false;
  OpenDialog();
  m_transfer.direction = xfGetDirection(m_transfer);

  const int result = ResultOr(1, [&] { return RunEngine(m_transfer); });
  if (m_parentToDisable) SendStep(kStepEnableParent);
  const bool mustCancel = xfMustCancel(m_transfer);
  WithoutThrowing([&] {
    if (mustCancel) CancelTransfer(m_transfer);
    HandBackPort();
  });
  if (const HWND dialog = std::exchange(m_dialog, nullptr); dialog && IsCurrent()) {
    WorkerThread::SendUnlessStopped(m_owner->Window(), TransferMessage(), kXferDestroyDialog,
                                    reinterpret_cast<LPARAM>(dialog));
  }
  // A file that could not be stored fails the transfer too, or the host would take it for received.
  return result == 0 && !mustCancel;
}

bool TransferRun::PrepareTransferPort() {
  const ScopedLock lock(m_savedLock);
  SavedPort saved{reinterpret_cast<HANDLE>(Notify(kXferPortHandle, 0)), {}, {}};
  saved.state.DCBlength = sizeof saved.state;
  if (!IsPortOpen() || !GetCommState(saved.port, &saved.state)) return false;
  GetCommTimeouts(saved.port, &saved.timeouts);
  m_saved = saved;

  DCB state = saved.state;
  state.fNull = state.fErrorChar = state.fInX = state.fOutX = false;
  if (m_transfer.protocol != kProtocolKermit) {
    state.ByteSize = 8;
    state.Parity = NOPARITY;
  }
  m_baudRate = state.BaudRate;
  m_hasChangedFraming = state.ByteSize != saved.state.ByteSize || state.Parity != saved.state.Parity;
  // A read that ends with its last byte is the quickest wait for input that there is.
  COMMTIMEOUTS timeouts{0, 0, kLongestRead, saved.timeouts.WriteTotalTimeoutMultiplier,
                        saved.timeouts.WriteTotalTimeoutConstant};
  SetCommTimeouts(saved.port, &timeouts);
  return WritePortState(saved.port, state);
}

void TransferRun::RestoreTransferPort() {
  const ScopedLock lock(m_savedLock);
  if (!m_saved) return;
  SetCommTimeouts(m_saved->port, &m_saved->timeouts);
  WritePortState(m_saved->port, m_saved->state);
  m_saved.reset();
}

// Writing a state also sets DTR and RTS by it. They are the host's, who may just have hung up.
bool TransferRun::WritePortState(HANDLE port, DCB state) const {
  if (DCB present = state; GetCommState(port, &present)) state.fDtrControl = present.fDtrControl;
  const bool isRtsFixed = state.fRtsControl == RTS_CONTROL_ENABLE || state.fRtsControl == RTS_CONTROL_DISABLE;
  if (const std::optional<bool> rts = m_owner->SwitchedRts(); rts && isRtsFixed) {
    state.fRtsControl = *rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
  }
  return SetCommState(port, &state);
}

void TransferRun::OpenDialog() {
  const int type = xfGetDialogType(m_transfer);
  if (type != PW_DIALOG_MODELESS && type != PW_DIALOG_MODAL) return;
  m_parentToDisable = type == PW_DIALOG_MODAL ? reinterpret_cast<HWND>(xfGetDialogParent(m_transfer)) : nullptr;
  const std::optional<LRESULT> dialog = WorkerThread::SendUnlessStopped(
      m_owner->Window(), TransferMessage(), kXferCreateDialog, reinterpret_cast<LPARAM>(&DlgProc));
  m_dialog = reinterpret_cast<HWND>(dialog.value_or(0));
  SendStep(kStepShowDialog);
}

void TransferRun::HandBackPort() {
  xfFlushOutput(m_transfer);
  // The last bytes may still be in the adapter, and would go out with the host's framing.
  if (m_hasChangedFraming) TransferYield(m_transfer);
  std::string unread = m_transfer.readAhead.substr(m_transfer.readAheadUsed);
  // Before the host's time-outs come back, and what it brought is the host's, after what was read ahead.
  if (m_behindSize > 0) unread += FinishReadBehind(0);
  RestoreTransferPort();
  if (IsPortOpen()) m_owner->GiveBack(unread);
  m_transfer.readAhead.clear();
  m_transfer.readAheadUsed = 0;
  TransferYield(m_transfer);
}

void TransferRun::SendStep(TransferStep step) const {
  WorkerThread::SendUnlessStopped(m_owner->Window(), TransferStepMessage(), step, static_cast<LPARAM>(m_epoch));
}
