// What the services of a running transfer stand on.
#include <algorithm>
#include <utility>

#include "platform/deadline.h"
#include "platform/log.h"
#include "transfer/runtime/transfer_run.h"
#include "transfer/services.h"

namespace {

constexpr DWORD kWaitStep = 50;
// The driver's own time-out comes well before this; some have none.
constexpr DWORD kReadLimit = 250;
constexpr DWORD kPauseAfterEmptyRead = 10;
constexpr DWORD kMessageInterval = 20;
constexpr DWORD kBitsPerByte = 10;

}  // namespace

void TransferRun::WaitForOutput() {
  if (m_owner->WaitForQueue(kWaitStep, m_stop->Get())) return;
  if (const uint64_t inDriver = OutCount()) {
    // Nothing tells when a driver's own buffer runs empty, but the line's speed does.
    Pause(std::clamp<uint64_t>(inDriver * kBitsPerByte * 1000 / std::max<DWORD>(m_baudRate, 1), 1, kWaitStep));
  }
}

std::string TransferRun::Read(size_t wanted, size_t foreseen) {
  if (m_behindSize > 0) {
    std::string data = FinishReadBehind(wanted);
    // When it had to be cancelled before anything came, a read follows that waits.
    if (!data.empty() || wanted == 0) return data;
  }
  const size_t count = std::max<size_t>(IsPortOpen() ? InCount() : 0, wanted);
  if (!IsPortOpen() || count == 0) return {};
  const Deadline soonest(kPauseAfterEmptyRead);
  std::string data;
  // Bytes that are there already may be some of those foreseen.
  if (foreseen > 0 && count == wanted && m_owner->StartRead(m_reader, count)) {
    // Otherwise a read for them could begin only once the first had ended, which costs most when all come together.
    if (m_owner->StartRead(m_behind, foreseen)) m_behindSize = foreseen;
    data = m_owner->FinishRead(m_reader, kReadLimit, m_stop->Get());
  } else {
    data = m_owner->Read(m_reader, count, kReadLimit, m_stop->Get());
  }
  // An unplugged adapter fails every read at once.
  if (data.empty()) Pause(soonest.Remaining());
  return data;
}

std::string TransferRun::FinishReadBehind(size_t wanted) {
  // One for more than is sure to come may wait for what the far side sends only once it is answered: it ends at once.
  const size_t size = std::exchange(m_behindSize, 0);
  return m_owner->FinishRead(m_behind, size <= wanted ? kReadLimit : 0, m_stop->Get());
}

void TransferRun::ClearInput() {
  if (m_behindSize > 0) FinishReadBehind(0);
  m_owner->PurgeInput();
}

void TransferRun::HandleMessages() {
  if (Now() - m_lastMessageTick < kMessageInterval) return;
  m_lastMessageTick = Now();
  // A window that ends with its thread gets no WM_DESTROY.
  if (!IsWindow(m_owner->Window())) m_isWindowGone = true;
  for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) {
    if (message.message == WM_QUIT) return SetAbort(true);
    if (m_dialog && !IsDialogMessageA(m_dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

intptr_t TransferRun::Notify(XferCallbackCode code, intptr_t argument) {
  return TransferNotify(*m_owner, m_epoch, code, argument);
}

void TransferRun::SetAbort(bool abort) {
  const ScopedLock lock(CLazyCriticalSection::Get());
  if (IsCurrent()) m_state.abort = abort;
}

std::string TransferRun::XferPath() const {
  const ScopedLock lock(CLazyCriticalSection::Get());
  return m_state.XferPath;
}

void TransferRun::ShowText(int item, std::string_view text) {
  RefreshDialogIf(m_dialog && m_display.SetText(item, text));
}

void TransferRun::ShowPercentage(int percentage) { RefreshDialogIf(m_dialog && m_display.SetPercentage(percentage)); }

// Sent and not posted, so that it arrives before the event that follows.
void TransferRun::RefreshDialogIf(bool isNeeded) const {
  if (!isNeeded) return;
  SendNotifyMessageA(m_owner->Window(), TransferStepMessage(), kStepRefreshDialog, static_cast<LPARAM>(m_epoch));
}

void TransferRun::Log(LogKind kind, std::string_view text) {
  switch (kind) {
    case LogKind::kTransfer:
      if (m_logsTransfers && m_owner->LogsTransfers()) WriteLogEntry(text);
      return;
    case LogKind::kEngine:
      if (m_owner->LogsTransfers()) WriteLogEntry(text);
      return;
    case LogKind::kAlways:
      return TracelyTrace(std::string(text).c_str());
    case LogKind::kDebugger:
      return OutputDebugStringA(std::string(text).c_str());
    case LogKind::kException:
      return TraceException(std::string(text).c_str());
  }
}

DWORD WINAPI CreateTimer(DWORD milliseconds) {
  const DWORD now = GetTickCount();
  return now + std::min<DWORD>(milliseconds, MAXDWORD - now);
}

int WINAPI TimerExpired(_TRANSFER* transfer, DWORD deadline) {
  // The dialog's data of a transfer that has gone, or anything else, is no transfer that may go on.
  const std::shared_ptr<TransferRun> run = FindLiveRun(transfer);
  if (!run) return TRUE;
  _TRANSFER& record = run->Record();
  return !xfIsPortOpen(record) || xfGetAbort(record) || GetTickCount() >= deadline;
}
