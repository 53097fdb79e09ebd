// A comm object's transfer fields, and what a transfer needs of the rest of the object.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/overlapped.h"
#include "platform/sync.h"
#include "platform/worker_thread.h"
#include "portwright.h"
#include "transfer/transfer_record.h"

class TransferRun;

// Changes when a transfer begins and when it ends. A thread or a message that carries an older one has been overtaken,
// and no longer has any effect.
using TransferEpoch = UINT;

// One for all objects, made at its first use.
class CLazyCriticalSection {
 public:
  static CriticalSection& Get() {
    static CriticalSection section;
    return section;
  }
};

struct CommTransferState {
  static constexpr DWORD kStopLimit = 2000;

  // Under the lock.
  int cFiles() const { return static_cast<int>(queue.size()); }

  // For any thread.
  std::atomic<int> AutoZModem = 1;
  std::atomic<int> Protocol = kProtocolXModem;
  std::atomic<int> dialogType = PW_DIALOG_NONE;
  std::atomic<int> ResumeMethod = 0;
  std::atomic<int> abort = 0;
  KernelEvent eventHandled{KernelEvent::Kind::kAutoReset};

  // Read by any thread, written under the lock.
  std::atomic<TransferEpoch> epoch = 1;
  std::atomic<int> direction = kNoTransfer;
  std::atomic<int> status = PW_TRANSFER_SUCCESS;
  std::atomic<int> fileSize = 0;
  std::atomic<int> bytesTransferred = 0;

  // Under the lock, which is never held while the host's code runs.
  std::deque<std::string> queue;
  std::string source;
  std::string destination;
  std::string message;
  std::string XferPath;
  std::shared_ptr<TransferRun> run;  // null between transfers

  // The window's thread's.
  size_t triggerMatched = 0;
  HWND dialog = nullptr;
  HWND disabledParent = nullptr;
  std::shared_ptr<TransferRun> dialogRun;  // the dialog's user data points into it

  WorkerThread thread{kStopLimit};
};

// For any thread, unless it says otherwise.
class TransferOwner : public std::enable_shared_from_this<TransferOwner> {
 public:
  virtual ~TransferOwner() = default;

  virtual CommTransferState& State() const = 0;
  virtual HWND Window() const = 0;
  virtual HWND DialogParent() const = 0;
  virtual bool LogsTransfers() const = 0;

  // Whether the host takes its events on whichever thread raises them, and whether it is doing so on another than the
  // window's.
  virtual bool HasCallback() const = 0;
  virtual bool IsInCallback() const = 0;
  virtual void NotifyTransferEvent() = 0;
  // On the window's thread: what has arrived is the host's again.
  virtual void ResumeReceiving() = 0;

  // INVALID_HANDLE_VALUE while it is closed.
  virtual HANDLE Port() const = 0;
  // The level to which the host has switched RTS since the port was opened.
  virtual std::optional<bool> SwitchedRts() const = 0;
  // The host's handler gets the port's errors inside these two.
  virtual int InCount() = 0;
  virtual int OutCount() = 0;
  // As the port's time-outs have it, but for no longer than the time, or until `stop` is signalled.
  virtual std::string Read(OverlappedIo& io, size_t most, DWORD milliseconds, HANDLE stop) = 0;
  // The same in two halves, so that a read can wait behind another. False when none was started, which may be because
  // bytes that were given back wait to be read.
  virtual bool StartRead(OverlappedIo& io, size_t most) = 0;
  virtual std::string FinishRead(OverlappedIo& io, DWORD milliseconds, HANDLE stop) = 0;
  virtual void GiveBack(std::string_view data) = 0;
  virtual void PurgeInput() = 0;
  virtual bool Send(std::string_view data) = 0;
  // Until the driver has taken all that was queued, at most. False, at once, when it already has.
  virtual bool WaitForQueue(DWORD milliseconds, HANDLE stop) = 0;
  virtual void PurgeDriverOutput() = 0;
  virtual void PurgeAllOutput() = 0;
};
