// What lies below the services: the real port and comm object, or their stand-ins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum XferCallbackCode {
  kXferDialogType = 1,
  kXferPortHandle = 2,
  kXferDialogParent = 3,
  kXferProtocol = 4,
  kXferSucceeded = 5,
  kXferFileSize = 6,    // the size
  kXferBytesDone = 7,   // the count
  kXferStatusText = 8,  // a const char*
  kXferNextFile = 9,    // an XferFileNames*
  kXferFileDone = 10,
  kXferAbortFlag = 11,
  kXferDirection = 12,
  kXferFailed = 13,
  kXferFileSkipped = 14,
  kXferQueuedNames = 15,
  kXferCreateDialog = 16,   // the dialog procedure
  kXferDestroyDialog = 17,  // the dialog
};

// The engine's own two names, which may be the same string.
struct XferFileNames {
  std::string* source;
  std::string* destination;
};

class TransferEnvironment {
 public:
  enum class LogKind { kTransfer, kEngine, kAlways, kDebugger, kException };

  // False for good once the port is being closed or the object destroyed.
  virtual bool IsPortOpen() const = 0;
  virtual uint32_t Now() const = 0;

  // Each wait lasts a few tens of milliseconds at most.
  virtual void Pause(uint32_t milliseconds) = 0;
  virtual void WaitForOutput() = 0;
  // What has arrived, after a short wait when that is fewer bytes than are wanted. The `foreseen` bytes that are likely
  // to follow those may be read for at once, to be there with them.
  virtual std::string Read(size_t wanted, size_t foreseen) = 0;
  virtual void HandleMessages() = 0;

  virtual bool Send(std::string_view data) = 0;
  virtual int InCount() = 0;
  virtual int OutCount() = 0;
  virtual void ClearInput() = 0;
  virtual void ClearOutput() = 0;
  virtual void SetBreak(bool on) = 0;

  virtual intptr_t Notify(XferCallbackCode code, intptr_t argument) = 0;
  virtual void SetAbort(bool abort) = 0;
  virtual std::string XferPath() const = 0;
  virtual bool IsResumeWanted() const = 0;

  // An item of the progress dialog, by its control id.
  virtual void ShowText(int item, std::string_view text) = 0;
  virtual void ShowCaption(std::string_view text) = 0;
  virtual void ShowPercentage(int percentage) = 0;
  virtual void Log(LogKind kind, std::string_view text) = 0;

 protected:
  ~TransferEnvironment() = default;
};
