#include "transfer/runtime/transfer_queue.h"

#include "platform/deadline.h"
#include "platform/scope.h"
#include "transfer/file_names.h"
#include "transfer/runtime/disk_files.h"
#include "transfer/runtime/transfer_callback.h"
#include "transfer/runtime/transfer_run.h"

namespace {

constexpr DWORD kWaitForCallback = 100;

std::string PathOf(const CommTransferState& state, std::string_view name) {
  const ScopedLock lock(CLazyCriticalSection::Get());
  return MakeTransferPath(state.XferPath, name);
}

void QueueTransferFile(CommTransferState& state, const std::string& path) { state.queue.push_back(path); }

// A thread in the host's callback may be waiting for this one. It is left to unwind when the callback returns, as is
// one that hangs in a file operation: neither will touch the port or the record again.
void AwaitThread(TransferOwner& owner) {
  const Deadline deadline(CommTransferState::kStopLimit);
  while (!owner.State().thread.StopWithin(kWaitForCallback) && !owner.IsInCallback() && !deadline.HasPassed()) {
  }
}

}  // namespace

bool RequestTransfer(TransferOwner& owner, TransferDirection direction, std::string_view name,
                     std::optional<int> protocol) {
  CommTransferState& state = owner.State();
  state.abort = 0;
  const std::string path = PathOf(state, name);
  if (path.size() >= MAX_PATH) return false;
  if (direction == kUpload && !DiskFiles().Open(path, OpenMode::kReadShared).file) return false;

  const ScopedLock lock(CLazyCriticalSection::Get());
  if (state.direction != kNoTransfer && state.direction != direction) return false;
  QueueTransferFile(state, path);
  if (state.direction.exchange(direction) == direction || BeginTransfer(owner, protocol)) return true;
  state.direction = kNoTransfer;
  state.queue.pop_back();
  return false;
}

bool BeginTransfer(TransferOwner& owner, std::optional<int> protocol) {
  CommTransferState& state = owner.State();
  const ScopedLock lock(CLazyCriticalSection::Get());
  if (state.run) return false;
  return ResultOr(false, [&] {
    auto run = TransferRun::Create(owner.shared_from_this(), state.epoch + 1, protocol);
    const auto body = [run](const KernelEvent& stop) {
      // Not before the state below is complete.
      { const ScopedLock started(CLazyCriticalSection::Get()); }
      run->TransferThread(stop);
    };
    if (!state.thread.Start(body)) return false;
    ++state.epoch;
    state.run = std::move(run);
    // Here and not on the thread, where it could wipe out an AbortTransfer that follows at once.
    state.abort = 0;
    state.status = PW_TRANSFER_WAITING;
    return true;
  });
}

void CutOffTransfer(TransferOwner& owner) {
  CommTransferState& state = owner.State();
  std::shared_ptr<TransferRun> run;
  TransferEpoch epoch = 0;
  {
    const ScopedLock lock(CLazyCriticalSection::Get());
    if (!state.run) return;
    run = RecordEndOfTransfer(state, PW_TRANSFER_FAILED);
    epoch = state.epoch;
  }
  AwaitThread(owner);
  // Or the rest of a block would go out when the port is next opened.
  owner.PurgeAllOutput();
  run->RestoreTransferPort();
  SendNotifyMessageA(owner.Window(), TransferStepMessage(), kStepCloseDialog, 0);
  // Posted, because a handler that ran here could start a transfer on a port that is half closed.
  PostMessageA(owner.Window(), TransferStepMessage(), kStepReportCutOff, epoch);
}

std::shared_ptr<TransferRun> RecordEndOfTransfer(CommTransferState& state, int status) {
  ++state.epoch;
  // Emptied before the event: the host's handler may start the next transfer.
  state.queue.clear();
  state.source.clear();
  state.destination.clear();
  state.direction = kNoTransfer;
  state.status = status;
  return std::move(state.run);
}

void StoreDestination(CommTransferState& state, std::string_view name) {
  state.destination = state.direction == kUpload ? std::string(name) : MakeTransferPath(state.XferPath, name);
}
