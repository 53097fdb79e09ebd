#pragma once

#include <memory>
#include <optional>

#include "transfer/environment.h"
#include "transfer/runtime/disk_files.h"
#include "transfer/runtime/progress_dialog.h"
#include "transfer/runtime/transfer_callback.h"

// One transfer: its thread's work, and the real surroundings of its engine. Once its epoch is over it finds the port
// closed and its reports go nowhere, so it can unwind in its own time while the object goes on without it.
class TransferRun final : private TransferEnvironment {
 public:
  TransferRun(std::shared_ptr<TransferOwner> owner, TransferEpoch epoch, std::optional<int> protocol);
  // One that FindLiveRun knows.
  static std::shared_ptr<TransferRun> Create(std::shared_ptr<TransferOwner> owner, TransferEpoch epoch,
                                             std::optional<int> protocol);

  void TransferThread(const KernelEvent& stop);

  // For any thread. Only the first call after the port was prepared does anything.
  void RestoreTransferPort();

  // For the dialog.
  _TRANSFER& Record() { return m_transfer; }
  ProgressDisplay& Display() { return m_display; }
  HWND ParentToDisable() const { return m_parentToDisable; }

 private:
  struct SavedPort {
    HANDLE port;
    DCB state;
    COMMTIMEOUTS timeouts;
  };

  bool IsCurrent() const { return m_state.epoch == m_epoch; }
  bool RunSession();
  bool PrepareTransferPort();
  bool WritePortState(HANDLE port, DCB state) const;
  void OpenDialog();
  void HandBackPort();
  void SendStep(TransferStep step) const;
  void RefreshDialogIf(bool isNeeded) const;

  bool IsPortOpen() const override { return IsCurrent() && !m_isWindowGone && m_owner->Port() == m_port; }
  uint32_t Now() const override { return GetTickCount(); }
  void Pause(uint32_t milliseconds) override { m_stop->Wait(milliseconds); }
  void WaitForOutput() override;
  std::string Read(size_t wanted, size_t foreseen) override;
  // Ends the read that waits behind, and gives what it brought.
  std::string FinishReadBehind(size_t wanted);
  void HandleMessages() override;
  bool Send(std::string_view data) override { return m_owner->Send(data); }
  int InCount() override { return m_owner->InCount(); }
  int OutCount() override { return m_owner->OutCount(); }
  void ClearInput() override;
  void ClearOutput() override { m_owner->PurgeDriverOutput(); }
  void SetBreak(bool on) override { on ? SetCommBreak(m_port) : ClearCommBreak(m_port); }
  intptr_t Notify(XferCallbackCode code, intptr_t argument) override;
  void SetAbort(bool abort) override;
  std::string XferPath() const override;
  bool IsResumeWanted() const override { return m_state.ResumeMethod != 0; }
  void ShowText(int item, std::string_view text) override;
  void ShowCaption(std::string_view text) override { ShowText(ProgressDisplay::kCaption, text); }
  void ShowPercentage(int percentage) override;
  void Log(LogKind kind, std::string_view text) override;

  const std::shared_ptr<TransferOwner> m_owner;
  CommTransferState& m_state;
  const TransferEpoch m_epoch;
  const std::optional<int> m_protocol;
  const bool m_logsTransfers;
  const HANDLE m_port;

  // The thread's own.
  DiskFiles m_files;
  _TRANSFER m_transfer = InitTransfer(*this, m_files);
  const KernelEvent* m_stop = nullptr;
  OverlappedIo m_reader;  // never pending between calls
  OverlappedIo m_behind;  // for foreseen bytes, and pending while it has a size
  size_t m_behindSize = 0;
  DWORD m_baudRate = 0;
  bool m_hasChangedFraming = false;
  DWORD m_lastMessageTick = 0;
  HWND m_dialog = nullptr;

  std::atomic<bool> m_isWindowGone = false;
  std::atomic<HWND> m_parentToDisable = nullptr;
  ProgressDisplay m_display;
  CriticalSection m_savedLock;
  std::optional<SavedPort> m_saved;
};

// The run whose record this is, for as long as the run exists. Null for any other address. For any thread.
std::shared_ptr<TransferRun> FindLiveRun(const _TRANSFER* record);
