// A comm object's record, and the way from its window handle to it.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/given_back_input.h"
#include "core/lookup_item.h"
#include "core/monitor_thread.h"
#include "core/output_queue.h"
#include "platform/overlapped.h"
#include "platform/scope.h"
#include "portwright.h"
#include "terminal/view/terminal_screen.h"
#include "transfer/runtime/transfer_state.h"

// What a comm object needs of the control that owns it. Called on the window's thread.
class CommOwner {
 public:
  virtual bool IsTapiConnected() const = 0;
  // An automatic lookup has ended; the owner keeps the text and raises the event.
  virtual void OnLookUpEnded(std::string_view captured) = 0;
  // An event of a comm window that has no parent to tell.
  virtual void OnCommEventMessage(HWND window, int code) = 0;

 protected:
  ~CommOwner() = default;
};

// The fields belong to the window's thread. The atomic ones are shared with the workers.

struct CommIdentity {
  HWND window = nullptr;  // never changes
  std::atomic<HWND> dialogParent = nullptr;
  std::atomic<HWND> eventWindow = nullptr;
  long CommLong = 0;
  char objectName[256] = "";  // fixed, with a last byte that stays zero: the transfer thread reads it for the log
  CommOwner* owner = nullptr;
};

inline constexpr int kEmptyField = -1;  // of the settings string
inline constexpr int kNoParityReplace = -1;

struct CommLineSettings {
  int CarrierTimeOut = 0;
  std::atomic<HANDLE> port = nullptr;  // INVALID_HANDLE_VALUE after a close, which hosts can tell from null
  int CTSTimeOut = 0;
  int DSRTimeOut = 0;
  int DTR = -1;
  int Handshaking = PW_HANDSHAKE_NONE;
  int InBufferSize = 2048;
  int NullDiscard = 0;
  int OutBufferSize = 2048;
  int ParityReplace = kNoParityReplace;
  std::atomic<bool> PortOpen = false;
  int RTS = -1;
  std::atomic<std::optional<bool>> switchedRts{};  // by SetRTS on the open port, which the device's state does not show
  int baudRate = 9600;                             // 0 keeps the port's own
  int parity = NOPARITY;
  int dataBits = 8;
  int stopBits = ONESTOPBIT;
  std::string portName;
};

struct CommIoOptions {
  int InputTimeOut = 0;
  int OutputTimeOut = 0;
  int DriverInputTimeOut = 0;
  int Echo = 0;
  int InputEcho = 0;
  int CommEcho = 0;
  bool sevenBit = false;
  GivenBackInput givenBack;
  std::atomic<int> secretReaders = 0;  // see SecretInput
  std::atomic<int> heldReaders = 0;    // see HeldInput
  COutputQueue outputQueue{16384};
  std::shared_ptr<OverlappedIo> directWrite;  // shared with a ComOutput that waits for it
};

struct CommEventState {
  std::atomic<int> lastEvent = 0;
  int Interval = 0;
  int RThreshold = 0;
  int SThreshold = 0;
  std::atomic<int> busyCount = 0;
  UINT_PTR timerId = 0;
  int AutoProcess = PW_AUTO_NONE;
  int Notification = 0;
  std::atomic<PortwrightEventHandler> eventCallback = nullptr;
  std::atomic<int> callbacksOnWorkers = 0;  // running at this moment
  PortwrightIdleLoop idleCallback = nullptr;
  std::atomic<int> ShutDown = 0;
  std::atomic<int> pendingError = 0;
  DWORD lastModemStatus = 0;
  std::unique_ptr<CMonitorThread> monitor;
  int lastInCount = 0;                     // at the last tick
  std::atomic<unsigned> inputChanges = 0;  // grows with each read and each new count: a tick that was worth it
};

inline constexpr int kNoMatch = -1;

struct CommLookUpState {
  char LookUpSeparator = 0;
  std::vector<CLookUpItem> targets;
  std::string window;  // the last characters received, as many as the longest target has
  unsigned LookUpInputLen = 0;
  std::string captured;
  int matchedIndex = kNoMatch;
  DWORD lastEndTick = 0;
  DWORD LookUpTimeOut = 10000;
};

struct CommModemState {
  int DialTimeOut = 30000;
  int DialMode = 0;
  bool dialling = false;
  bool hangUpRequested = false;
  std::vector<std::string> strings;
};

struct CommTracelyFlags {
  std::atomic<int> TracelyInput = 0;
  std::atomic<int> TracelyOutput = 0;
  std::atomic<int> TracelyTransfer = 0;
};

// A host's handler can destroy the object inside any event or wait. So whoever works on a record holds a CommRef, which
// keeps the memory, and asks IsAlive after every call out. A destroyed object's port is closed.
struct tagCOMCTL : std::enable_shared_from_this<tagCOMCTL> {
  enum class Life { kAlive, kBeingDestroyed, kDestroyed };

  bool IsAlive() const { return life == Life::kAlive; }
  HWND Window() const { return identity.window; }
  HANDLE Port() const { return line.port; }
  bool IsPortOpen() const { return line.PortOpen; }

  std::atomic<Life> life = Life::kAlive;
  CommIdentity identity;
  CommLineSettings line;
  CommIoOptions io;
  CommEventState events;
  TerminalScreen terminal;
  CommLookUpState lookUp;
  CommModemState modem;
  CommTracelyFlags tracely;
  CommTransferState transfer;
};

using CommRef = std::shared_ptr<tagCOMCTL>;

// From WM_CREATE to the end of WM_DESTROY the window's handle leads to its record.
CommRef AttachRecord(HWND window);
void DetachRecord(tagCOMCTL& comm);

// Null for anything that is not a comm object, or is one no more. For any thread.
CommRef FindRecord(HWND window);
CommRef FindRecord(const tagCOMCTL* address);

// The body of an export: runs on the record of a window handle or of a record's address. The result is `failure` when
// there is no such record or the body throws.
template <class Key, class Result, class Body>
Result WithRecordOr(Key key, Result failure, Body&& body) noexcept {
  return ResultOr(failure, [&]() -> Result {
    const CommRef comm = FindRecord(key);
    return comm ? body(*comm) : failure;
  });
}

// The same with zero, or nothing, as the failure.
template <class Key, class Body>
auto WithRecord(Key key, Body&& body) noexcept {
  using Result = std::invoke_result_t<Body, tagCOMCTL&>;
  return WithoutThrowing([&]() -> Result {
    const CommRef comm = FindRecord(key);
    return comm ? body(*comm) : Result();
  });
}
