#include "transfer/runtime/transfer_callback.h"

#include "platform/format.h"
#include "platform/messages.h"
#include "platform/scope.h"
#include "transfer/environment.h"
#include "transfer/runtime/progress_dialog.h"
#include "transfer/runtime/transfer_queue.h"
#include "transfer/runtime/transfer_run.h"

namespace {

constexpr size_t kLongestMessage = 512;

// The reports of one epoch. Any event may end it, so each change looks again.
class Reporter {
 public:
  Reporter(TransferOwner& owner, TransferEpoch epoch) : m_owner(owner), m_state(owner.State()), m_epoch(epoch) {}

  template <class Change>
  void Update(int status, Change change) {
    const ScopedLock lock(CLazyCriticalSection::Get());
    if (m_state.epoch != m_epoch) return;
    change();
    m_state.status = status;
  }

  template <class Change>
  void Announce(int status, Change change) {
    Update(status, change);
    TakeStepWhereEventsGo(m_owner, m_epoch, kStepRaiseEvent);
  }

  void BytesDone(int count) {
    const auto store = [&] { m_state.bytesTransferred = count; };
    count != 0 ? Announce(PW_TRANSFER_TRANSFERRING, store) : Update(PW_TRANSFER_TRANSFERRING, store);
  }

  void NextFile(const XferFileNames& names) {
    Announce(PW_TRANSFER_PREPARING, [&] { ChooseNames(names); });
    Announce(PW_TRANSFER_STARTING, [&] {
      if (!m_state.source.empty()) *names.source = m_state.source;
      if (!m_state.destination.empty()) *names.destination = m_state.destination;
    });
  }

  void EndOfFile(int status) {
    Announce(status, [] {});
    Update(PW_TRANSFER_WAITING, [&] {
      m_state.source.clear();
      m_state.destination.clear();
    });
  }

  void EndOfTransfer(int status) {
    std::shared_ptr<TransferRun> ended;
    {
      const ScopedLock lock(CLazyCriticalSection::Get());
      // A name that came too late for the engine keeps the transfer going.
      const bool goesOn = status == PW_TRANSFER_SUCCESS && m_state.direction == kUpload && m_state.cFiles() > 0;
      if (m_state.epoch != m_epoch || goesOn) return;
      ended = RecordEndOfTransfer(m_state, status);
    }
    m_owner.NotifyTransferEvent();
    PostMessageA(m_owner.Window(), TransferStepMessage(), kStepResumeReceiving, 0);
  }

 private:
  void ChooseNames(const XferFileNames& names) {
    m_state.bytesTransferred = 0;
    const std::string queued = DequeueTransferFile();
    if (m_state.direction == kUpload) {
      SetTransferSource(queued.empty() ? *names.source : queued);
      StoreDestination(m_state, names.destination->empty() ? m_state.source : *names.destination);
    } else {
      SetTransferSource(*names.source);
      StoreDestination(m_state, queued.empty() ? *names.destination : queued);
    }
  }

  void SetTransferSource(const std::string& name) { m_state.source = name; }

  std::string DequeueTransferFile() {
    if (m_state.queue.empty()) return {};
    std::string first = std::move(m_state.queue.front());
    m_state.queue.pop_front();
    return first;
  }

  TransferOwner& m_owner;
  CommTransferState& m_state;
  const TransferEpoch m_epoch;
};

LRESULT CountQueuedNames(const CommTransferState& state) {
  const ScopedLock lock(CLazyCriticalSection::Get());
  return state.cFiles();
}

std::optional<LRESULT> Answer(TransferOwner& owner, WPARAM code, LPARAM argument) {
  CommTransferState& state = owner.State();
  switch (code) {
    case kXferAbortFlag:
      return state.abort;
    case kXferDialogType:
      return state.dialogType;
    case kXferPortHandle:
      return reinterpret_cast<LRESULT>(owner.Port());
    case kXferDialogParent:
      return reinterpret_cast<LRESULT>(owner.DialogParent());
    case kXferProtocol:
      return state.Protocol;
    case kXferDirection:
      return state.direction;
    case kXferQueuedNames:
      return CountQueuedNames(state);
    case kXferCreateDialog:
      return reinterpret_cast<LRESULT>(CreateProgressDialog(owner, reinterpret_cast<DLGPROC>(argument)));
    case kXferDestroyDialog:
      return DestroyProgressDialog(state, reinterpret_cast<HWND>(argument));
    default:
      return std::nullopt;
  }
}

void Report(TransferOwner& owner, TransferEpoch epoch, WPARAM code, LPARAM argument) {
  CommTransferState& state = owner.State();
  Reporter reporter(owner, epoch);
  switch (code) {
    case kXferFileSize:
      return reporter.Announce(PW_TRANSFER_TRANSFERRING, [&] { state.fileSize = argument; });
    case kXferBytesDone:
      return reporter.BytesDone(argument);
    case kXferStatusText:
      return reporter.Update(PW_TRANSFER_TRANSFERRING, [&] {
        state.message = TextOf(reinterpret_cast<const char*>(argument)).substr(0, kLongestMessage);
      });
    case kXferNextFile:
      if (argument) reporter.NextFile(*reinterpret_cast<const XferFileNames*>(argument));
      return;
    case kXferFileDone:
      return reporter.EndOfFile(PW_TRANSFER_FILE_DONE);
    case kXferFileSkipped:
      return reporter.EndOfFile(PW_TRANSFER_FILE_SKIPPED);
    case kXferSucceeded:
      return reporter.EndOfTransfer(PW_TRANSFER_SUCCESS);
    case kXferFailed:
      return reporter.EndOfTransfer(PW_TRANSFER_FAILED);
  }
}

std::shared_ptr<TransferRun> RunOf(const CommTransferState& state, TransferEpoch epoch) {
  const ScopedLock lock(CLazyCriticalSection::Get());
  return state.epoch == epoch ? state.run : nullptr;
}

}  // namespace

LRESULT TransferNotify(TransferOwner& owner, TransferEpoch epoch, WPARAM code, LPARAM argument) {
  if (owner.State().epoch != epoch) return code == kXferAbortFlag;
  if (const std::optional<LRESULT> answer = Answer(owner, code, argument)) return *answer;
  Report(owner, epoch, code, argument);
  return 0;
}

UINT TransferMessage() {
  static const UINT message = RegisterWindowMessageA("KelTransfer");
  return message;
}

UINT TransferStepMessage() {
  static const UINT message = RegisterWindowMessageA("PortwrightTransferStep");
  return message;
}

void OnTransferStep(TransferOwner& owner, TransferEpoch epoch, WPARAM step) {
  CommTransferState& state = owner.State();
  if (step < kStepCloseDialog && state.epoch != epoch) return;
  switch (step) {
    case kStepRaiseEvent:
      return owner.NotifyTransferEvent();
    case kStepRaiseEventAndSignal:
      WithoutThrowing([&] { owner.NotifyTransferEvent(); });
      if (state.epoch == epoch) state.eventHandled.Set();
      return;
    case kStepSucceed:
      return Report(owner, epoch, kXferSucceeded, 0);
    case kStepFail:
      return Report(owner, epoch, kXferFailed, 0);
    case kStepShowDialog:
      return ShowProgressDialog(state, RunOf(state, epoch));
    case kStepRefreshDialog:
      if (state.dialogRun) state.dialogRun->Display().CopyTo(state.dialog);
      return;
    case kStepEnableParent:
      return EnableDialogParent(state);
    case kStepReportCutOff:
      // A request for the dialog may have been on its way when the transfer was cut off.
      DestroyProgressDialog(state, state.dialog);
      return owner.NotifyTransferEvent();
    case kStepCloseDialog:
      DestroyProgressDialog(state, state.dialog);
      return;
    case kStepResumeReceiving:
      return owner.ResumeReceiving();
  }
}

void TakeStepWhereEventsGo(TransferOwner& owner, TransferEpoch epoch, TransferStep step) {
  const HWND window = owner.Window();
  if (owner.HasCallback() || IsOnThreadOf(window)) return OnTransferStep(owner, epoch, step);
  if (owner.State().epoch != epoch) return;
  if (step != kStepRaiseEvent) {
    WorkerThread::SendUnlessStopped(window, TransferStepMessage(), step, static_cast<LPARAM>(epoch));
  } else if (SendNotifyMessageA(window, TransferStepMessage(), kStepRaiseEventAndSignal, static_cast<LPARAM>(epoch))) {
    // The line stands idle during each block's event, and a signal gets back sooner than a message's answer.
    WorkerThread::WaitUnlessStopped(owner.State().eventHandled, window);
  }
}
