// The exports with which a host sends and reads by itself.
#include "core/events.h"
#include "core/port_io.h"
#include "core/send_receive.h"
#include "core/yield.h"
#include "platform/deadline.h"
#include "platform/format.h"
#include "platform/runtime_error.h"

namespace {

int ReadInput(tagCOMCTL& comm, char* buffer, int most) {
  // A handler that runs inside a wait must not take the data that the wait is for.
  if (!buffer || most <= 0 || comm.events.busyCount != 0 || !comm.IsPortOpen()) return 0;
  const int count = ReadCommPort(comm, {buffer, static_cast<size_t>(most)});
  EchoInput(comm, BytesOf(buffer, count));
  ReportCommErrors(comm);
  RearmThresholds(comm);
  return count;
}

int ReadLine(tagCOMCTL& comm, char* buffer, int most) {
  if (!buffer || most < 0) return 0;
  std::fill_n(buffer, most, '\0');
  const Deadline deadline(DurationOf(comm.io.InputTimeOut));
  int length = 0;
  while (MayWait(comm) && length < most) {
    if (const std::optional<char> character = ReadCommChar(comm)) {
      EchoInput(comm, {&*character, 1});
      if (*character == '\r') break;
      if (*character != '\n') buffer[length++] = *character;
    } else if (!CommYield(comm) || deadline.HasPassed()) {
      break;
    }
  }
  buffer[length] = '\0';
  return length;
}

// A length without the bytes that it counts would otherwise pass for a write of nothing, which succeeds.
bool AreBytesMissing(const char* data, int length) {
  if (length >= 0 && (data || length == 0)) return false;
  SetLastError(ERROR_INVALID_PARAMETER);
  return true;
}

}  // namespace

int WINAPI Output(HWND window, const char* data, int length) {
  if (AreBytesMissing(data, length)) return 0;
  return WithRecord(window, [&](tagCOMCTL& comm) { return EchoAndQueue(comm, BytesOf(data, length)); });
}

int WINAPI ComOutput(HWND window, const char* data, int length) {
  if (AreBytesMissing(data, length)) return -1;
  DWORD error = ERROR_NOT_ENOUGH_MEMORY;
  try {
    const CommRef comm = FindRecord(window);
    return comm ? WriteDirectly(*comm, BytesOf(data, length)) : 0;
  } catch (const RuntimeError& failure) {
    error = failure.Code();
  } catch (...) {
  }
  SetLastError(error);
  return -1;
}

int WINAPI GetInput(HWND window, char* buffer, int most) {
  return WithRecord(window, [&](tagCOMCTL& comm) { return ReadInput(comm, buffer, most); });
}

int WINAPI GetLineInput(HWND window, char* buffer, int most) {
  return WithRecord(window, [&](tagCOMCTL& comm) { return ReadLine(comm, buffer, most); });
}

void WINAPI ClearInputBuffer(HWND window) { WithRecord(window, PurgeCommInput); }

void WINAPI ClearOutputBuffer(HWND window) { WithRecord(window, PurgeCommOutput); }

int WINAPI GetInBufferCount(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) { return GetCommQueueCounts(comm).in; });
}

int WINAPI GetOutBufferCount(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) { return comm.IsPortOpen() ? GetCommQueueCounts(comm).out : 0; });
}
