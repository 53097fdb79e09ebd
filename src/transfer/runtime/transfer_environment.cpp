// What the services of a running transfer stand on.
#include <algorithm>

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

std::string TransferRun::Read(size_t wanted) {
  const size_t count = std::max<size_t>(IsPortOpen() ? InCount() : 0, wanted);
  if (!IsPortOpen() || count == 0) return {};
  const Deadline soonest(kPauseAfterEmptyRead);
  std::string data = m_owner->Read(m_reader, count, kReadLimit, m_stop->Get());
  // An unplugged adapter fails every read at once.
  if (data.empty()) Pause(soonest.Remaining());
  return data;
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
