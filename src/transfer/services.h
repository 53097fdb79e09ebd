// All that a protocol engine sees of the port, the clock, the progress dialog and the comm object.
//
// Every wait ends as soon as what it waits for has happened. It also ends, with the abort flag set, when the transfer
// is cancelled, the port closed or the object destroyed. No service ends the thread: the engine has to unwind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/file_names.h"
#include "transfer/transfer_record.h"

// ---- Stopping ----

bool xfGetAbort(_TRANSFER& transfer);
void xfSetAbort(_TRANSFER& transfer, bool abort);
// False from the moment that the port is being closed.
bool xfIsPortOpen(_TRANSFER& transfer);
// Whether the far side gets the cancel sequence once the engine has returned: the host cancelled, or a file failed. Not
// for a cancel that came once the far side had finished.
bool xfMustCancel(_TRANSFER& transfer);
// Tells the far side to stop, and drops what it still sends. Leaves the abort flag set.
void CancelTransfer(_TRANSFER& transfer);
// Sends what tells the far side in its protocol that this side ends the transfer. When the transfer is to be cancelled,
// it goes with the cancel instead, after what is still queued.
void xfSendFarewell(_TRANSFER& transfer, std::string_view packet);

// A bound on a wait, on the transfer's clock. It counts from its start, because tick counts wrap.
class TimeLimit {
 public:
  TimeLimit(_TRANSFER& transfer, uint32_t milliseconds);

  uint32_t Remaining() const;
  // False also once the transfer has been cancelled or the port closed.
  bool MayWait() const;

 private:
  _TRANSFER& m_transfer;
  uint32_t m_start;
  uint32_t m_length;
};

// For what is still owed across the line once this side has chosen to stop: inside it a cancel ends no wait, and every
// wait ends by its deadline, which also bounds those of a hold inside it. The abort flag reads clear inside it, but is
// left as it is: a cancel that was there at the start or that comes meanwhile is there again at the end. The port's
// closing still ends every wait.
class CancelHold {
 public:
  CancelHold(_TRANSFER& transfer, uint32_t milliseconds);
  CancelHold(const CancelHold&) = delete;
  CancelHold& operator=(const CancelHold&) = delete;
  ~CancelHold();

  uint32_t Remaining() const { return m_limit.Remaining(); }

 private:
  _TRANSFER& m_transfer;
  const CancelHold* m_outer;
  TimeLimit m_limit;
};

// ---- The port ----

inline constexpr int kNoByte = -1;

// 0 to 255, or kNoByte. The services read ahead and give back what was not asked for, so a byte at a time is cheap and
// an engine must not read ahead itself: what follows the transfer belongs to the host.
int xfReceiveByte(_TRANSFER& transfer, uint32_t milliseconds);
// The same, but the byte stays for the next read.
int xfPeekByte(_TRANSFER& transfer, uint32_t milliseconds);
// Says that at least this many bytes follow, so that they can be waited for with one read and not piece by piece.
void xfExpect(_TRANSFER& transfer, size_t count);
// Says that this many more are likely to follow those, so that a read for them can wait behind the first: where bytes
// arrive together, as they do from an adapter that hands on what it has every millisecond or so, they are then read
// as soon as they are there. A wrong guess costs only time. Until the next xfExpect.
void xfForesee(_TRANSFER& transfer, size_t count);
bool xfWaitForInput(_TRANSFER& transfer, uint32_t milliseconds);
int xfInCount(_TRANSFER& transfer);
bool xfInputPending(_TRANSFER& transfer);
void xfClearInput(_TRANSFER& transfer);
// Drops what arrives until the line has been quiet for `silence`, but for no longer than `longest` in all: a line may
// never fall quiet. False when the port was closed meanwhile.
bool xfDropInput(_TRANSFER& transfer, uint32_t silence, uint32_t longest);

// These queue all of the data or none. Each call may become a system call, so send a block or a packet together.
bool xfSendBlock(_TRANSFER& transfer, std::string_view data);
bool xfSendByte(_TRANSFER& transfer, char byte);
int xfOutCount(_TRANSFER& transfer);
// How long the line has taken none of what waits to go: 0 while it takes some, or has nothing to take.
uint32_t xfStalledFor(_TRANSFER& transfer);
// These wait at most ten seconds: until nothing is left to send, or at most 4,096 bytes. False when more is left. A
// line that has already taken nothing for that long is not waited for again.
bool xfFlushOutput(_TRANSFER& transfer);
void xfDrainOutput(_TRANSFER& transfer);
// A line that has taken nothing for as long as a flush waits, as behind CTS that a device holds off once it has gone,
// carries no answer either. This waits until such a line takes some again: false once it has taken nothing for
// `milliseconds` in all, or the transfer is cancelled. At once on any other line.
bool xfAwaitLineTaking(_TRANSFER& transfer, uint32_t milliseconds);
void xfClearOutput(_TRANSFER& transfer);

void xfSetBreak(_TRANSFER& transfer, bool on);
void xfDelay(_TRANSFER& transfer, uint32_t milliseconds);
// One step of a wait: 50 ms, and the thread's messages.
void TransferYield(_TRANSFER& transfer);

// ---- The comm object's settings ----

int xfGetProtocol(_TRANSFER& transfer);
int xfGetDirection(_TRANSFER& transfer);
int xfGetDialogType(_TRANSFER& transfer);
intptr_t xfGetDialogParent(_TRANSFER& transfer);
bool xfIsResumeWanted(_TRANSFER& transfer);
void xfLogProtocol(_TRANSFER& transfer, int protocol);

// ---- Files and their progress. The host's handler may run inside these ----

// Takes the next name from the queue; `source` stays empty when none is left. `destination` is the name to announce.
void xfBeginSendFile(_TRANSFER& transfer, std::string& source, std::string& destination);
// `name` is the sender's, which has to have passed IsSafeSenderName, or empty. `destination` becomes the path to
// create. The two may be the same string.
void xfBeginReceiveFile(_TRANSFER& transfer, std::string& name, std::string& destination);
// The path of the first of UNTITLED.000 to UNTITLED.999 that does not exist; empty when all do.
std::string xfUniqueFilename(_TRANSFER& transfer);
int xfFilesLeft(_TRANSFER& transfer);

void xfBeginFile(_TRANSFER& transfer);
void xfSetTotalSize(_TRANSFER& transfer, int64_t size);
void xfSetProgress(_TRANSFER& transfer, int64_t bytes, int blockSize);
void xfShowTimes(_TRANSFER& transfer, int blockSize);
void xfShowStatus(_TRANSFER& transfer, std::string_view text);
void xfFileDone(_TRANSFER& transfer);
void xfFileSkipped(_TRANSFER& transfer);

// ---- The log. No text is used as a format ----

// Only while the object logs transfers: the services' lines if it also did at the start, an engine's in any case.
void xfLog(_TRANSFER& transfer, std::string_view text);
void xfLogEngine(_TRANSFER& transfer, std::string_view text);
// Whatever the switches say.
void xfTrace(_TRANSFER& transfer, std::string_view text);
// To the debugger, as it is.
void xfDebugOutput(_TRANSFER& transfer, std::string_view text);
// Notes an exception that the named operation caught.
void xfTraceException(_TRANSFER& transfer, const char* label) noexcept;
