/*
 * Gives the transfer engine its view of a comm object and starts ZModem downloads from received
 * bytes. The owner object forwards the engine's requests to the record's port, queues and events,
 * and shares ownership of the record. Messages come back through OnTransferMessage, which makes an
 * owner for the length of the call. Progress in matching the trigger is kept in the record, so a
 * greeting split over several reads is still found.
 */
#include "core/transfer_link.h"

#include "core/events.h"
#include "core/port_io.h"
#include "core/trace.h"
#include "transfer/runtime/transfer_queue.h"

namespace {

// The octal escape ends after three digits, so the trigger is six bytes: two stars, 0x18, B, 0 and
// 0.
constexpr std::string_view kZModemTrigger = "**\030B00";

// How many of the trigger's bytes have matched once the byte follows.
size_t MatchTrigger(size_t matched, char byte) {
  // matched must be below 6, or the index runs past the trigger; both callers stop at a full match
  // and do not carry it on. Three stars and then 0x18 give 1, 2, 2, 3, so extra stars in front do
  // no harm.
  if (byte == kZModemTrigger[matched]) return matched + 1;
  if (byte != '*') return 0;
  // A star begins the trigger anew, unless it follows two: then the last two still count.
  return matched == 2 ? matched : 1;
}

class CommAsOwner final : public TransferOwner {
 public:
  // shared_from_this needs a record that a shared_ptr already owns, so no owner can be made while
  // the record is being constructed.
  explicit CommAsOwner(tagCOMCTL& comm) : m_comm(comm.shared_from_this()) {}

  CommTransferState& State() const override { return m_comm->transfer; }
  HWND Window() const override { return m_comm->Window(); }
  HWND DialogParent() const override {
    const HWND parent = m_comm->identity.dialogParent;
    return parent ? parent : GetParent(Window());
  }
  bool LogsTransfers() const override { return m_comm->tracely.TracelyTransfer; }

  bool HasCallback() const override { return m_comm->events.eventCallback != nullptr; }
  bool IsInCallback() const override { return m_comm->events.callbacksOnWorkers > 0; }
  void NotifyTransferEvent() override { NotifyCommEvent(*m_comm, PW_EVENT_TRANSFER); }
  void ResumeReceiving() override {
    // What the transfer read ahead and gave back is not in the driver, and so wakes no monitor.
    if (StartCommNotify(*m_comm) && !IsTransferRunning(*m_comm) && InCount() > 0) OnCommTimer(*m_comm);
  }

  // A closed port shows as INVALID_HANDLE_VALUE, whatever handle value the record may still hold.
  HANDLE Port() const override { return m_comm->IsPortOpen() ? m_comm->Port() : INVALID_HANDLE_VALUE; }
  std::optional<bool> SwitchedRts() const override { return m_comm->line.switchedRts; }
  int InCount() override { return GetCommQueueCounts(*m_comm).in; }
  int OutCount() override { return GetCommQueueCounts(*m_comm).out; }
  std::string Read(OverlappedIo& io, size_t most, DWORD milliseconds, HANDLE stop) override {
    return AwaitCommInput(*m_comm, io, most, milliseconds, stop);
  }
  bool StartRead(OverlappedIo& io, size_t most) override { return StartCommInput(*m_comm, io, most); }
  std::string FinishRead(OverlappedIo& io, DWORD milliseconds, HANDLE stop) override {
    return FinishCommInput(*m_comm, io, milliseconds, stop);
  }
  void GiveBack(std::string_view data) override { m_comm->io.givenBack.Add(data); }
  void PurgeInput() override { PurgeCommInput(*m_comm); }
  bool Send(std::string_view data) override {
    // Traced as the data is queued, not when the driver takes it.
    TraceWritten(*m_comm, data);
    return QueueOutput(*m_comm, data);
  }
  bool WaitForQueue(DWORD milliseconds, HANDLE stop) override {
    return m_comm->io.outputQueue.WaitForWriter(milliseconds, stop);
  }
  void PurgeDriverOutput() override { PurgeCommOutput(*m_comm); }
  void PurgeAllOutput() override { m_comm->io.outputQueue.Purge(); }

 private:
  const CommRef m_comm;
};

}  // namespace

std::shared_ptr<TransferOwner> AsTransferOwner(tagCOMCTL& comm) { return std::make_shared<CommAsOwner>(comm); }

std::optional<LRESULT> OnTransferMessage(tagCOMCTL& comm, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != TransferMessage() && message != TransferStepMessage()) return std::nullopt;
  // An owner on the stack is enough, and its reference keeps the record in being even if handling
  // the message destroys the window.
  CommAsOwner owner(comm);
  if (message == TransferMessage()) return TransferNotify(owner, comm.transfer.epoch, wParam, lParam);
  // wParam carries the step and goes last, the reverse of the order in the message.
  OnTransferStep(owner, lParam, wParam);
  return 0;
}

void EndTransferThread(tagCOMCTL& comm) {
  CommAsOwner owner(comm);
  CutOffTransfer(owner);
  // No message reaches a destroyed window, to take away a dialog that a transfer has left.
  if (!comm.IsAlive()) OnTransferStep(owner, 0, kStepCloseDialog);
}

size_t FindZModemTriggerEnd(const tagCOMCTL& comm, std::string_view data) {
  if (!comm.transfer.AutoZModem || IsTransferRunning(comm)) return data.size();
  // A copy, so that looking ahead leaves the record's progress alone. With two stars matched
  // earlier and data that begins 0x18, B, 0, 0, the copy goes from 2 to 6 and the result is 4.
  size_t matched = comm.transfer.triggerMatched;
  for (size_t index = 0; index < data.size(); ++index) {
    matched = MatchTrigger(matched, data[index]);
    if (matched == kZModemTrigger.size()) return index + 1;
  }
  return data.size();
}

void AutoZModemCheck(tagCOMCTL& comm, char byte) {
  if (!comm.transfer.AutoZModem || IsTransferRunning(comm)) return;
  size_t& matched = comm.transfer.triggerMatched;
  matched = MatchTrigger(matched, byte);
  if (matched < kZModemTrigger.size()) return;
  // Cleared before the request, so that the next greeting is matched from its first byte and the
  // count never stays at 6.
  matched = 0;
  RequestTransfer(*AsTransferOwner(comm), kDownload, "", kProtocolZModem);
}
