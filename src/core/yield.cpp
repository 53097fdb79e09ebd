/*
 * Lets a caller wait while the host's window goes on working. The waits repeat CommYield through
 * YieldUntil until their condition holds, the time is up or waiting has to end. Each round runs
 * the host's idle callback or pumps messages and then pauses for up to 50 ms, so the waits are
 * coarse. busyCount is raised for as long as a round lasts.
 */
#include "core/yield.h"

#include "core/port_io.h"
#include "core/transfer_link.h"
#include "platform/deadline.h"
#include "platform/messages.h"

namespace {

constexpr DWORD kYieldStep = 50;
constexpr DWORD kInputStep = 20;

void AnswerSentMessagesFor(DWORD milliseconds) {
  for (const Deadline deadline(milliseconds); !deadline.HasPassed(); AnswerSentMessages()) {
    // A sent message wakes the wait early and is answered by the loop; a timeout or a failure ends
    // it.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, deadline.Remaining(), QS_SENDMESSAGE) != WAIT_OBJECT_0) return;
  }
}

// Yields until the condition holds, the time is up or waiting has to end, and returns whether it holds.
template <class Condition>
bool YieldUntil(tagCOMCTL& comm, DWORD milliseconds, Condition holds, DWORD extraSleep = 0) {
  const Deadline deadline(milliseconds);
  // The condition is tested before the time, so one that already holds succeeds even with no time
  // to wait.
  while (!holds()) {
    if (!MayWait(comm) || deadline.HasPassed() || !CommYield(comm)) return false;
    Sleep(extraSleep);
  }
  return true;
}

}  // namespace

bool CommYield(tagCOMCTL& comm) {
  if (!comm.IsAlive()) return false;
  ++comm.events.busyCount;
  // Lowers the count on every way out, including an exception from the idle callback.
  const ScopeExit leave([&] { --comm.events.busyCount; });
  if (comm.events.idleCallback) {
    comm.events.idleCallback();
  } else {
    PumpMessagesWhile([&] { return MayWait(comm); });
  }
  // A transfer waits for the answer to each of its events, and would move one block a step.
  if (IsTransferRunning(comm) && !comm.events.idleCallback) {
    AnswerSentMessagesFor(kYieldStep);
  } else {
    Sleep(kYieldStep);
  }
  // Asked again because a callback or message handled above may have closed the comm object.
  return comm.IsAlive();
}

bool Pause(tagCOMCTL& comm, DWORD milliseconds) {
  const Deadline deadline(milliseconds);
  // The time is the condition itself, so true means that it ran in full and false that waiting was
  // cut short.
  return YieldUntil(comm, INFINITE, [&] { return deadline.HasPassed(); });
}

int WINAPI ComPause(HWND window, int milliseconds) {
  return WithRecordOr(window, true, [&](tagCOMCTL& comm) { return Pause(comm, DurationOf(milliseconds)); });
}

int WINAPI WaitForInput(HWND window, int milliseconds) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    // A closed port also ends the wait, and the test after it turns that case into a failure.
    const auto arrivedOrClosed = [&] { return GetCommQueueCounts(comm).in > 0 || !comm.IsPortOpen(); };
    return YieldUntil(comm, DurationOf(milliseconds), arrivedOrClosed, kInputStep) && comm.IsPortOpen();
  });
}

// Discards nothing: it waits until the input has been taken by others.
int WINAPI FlushInputBuffer(HWND window, int milliseconds) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    return YieldUntil(comm, DurationOf(milliseconds), [&] { return GetCommQueueCounts(comm).in == 0; });
  });
}

int WINAPI FlushOutputBuffer(HWND window, int milliseconds) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    return YieldUntil(comm, DurationOf(milliseconds), [&] { return GetCommQueueCounts(comm).out == 0; });
  });
}
