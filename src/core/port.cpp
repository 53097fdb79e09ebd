#include "core/port.h"

#include <winioctl.h>

#include "core/events.h"
#include "core/modem_lines.h"
#include "core/port_io.h"
#include "core/settings.h"
#include "core/transfer_link.h"
#include "platform/text.h"

namespace {

constexpr size_t kLongestPortName = 255;
constexpr DWORD kLongestDeviceQuery = 1000;

std::string OpenFailureText(DWORD error) {
  if (error == ERROR_FILE_NOT_FOUND) return "Port not found";
  if (error == ERROR_ACCESS_DENIED) return "Port unavailable";
  return SystemMessage(error);
}

// Only a disk knows its geometry.
bool AnswersAsDisk(HANDLE handle) {
  const KernelEvent done;
  OVERLAPPED overlapped{};
  overlapped.hEvent = done.Get();
  DISK_GEOMETRY geometry{};
  DWORD count = 0;
  if (DeviceIoControl(handle, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry, sizeof geometry, &count,
                      &overlapped)) {
    return true;
  }
  if (GetLastError() != ERROR_IO_PENDING) return false;
  if (!done.Wait(kLongestDeviceQuery)) CancelIoEx(handle, &overlapped);
  return GetOverlappedResult(handle, &overlapped, &count, TRUE) != FALSE;
}

// Output would overwrite a file or a disk from its start. Windows counts volumes and whole disks as disk files too;
// Wine cannot say what they are, but they answer as a disk.
bool IsDiskOrFile(HANDLE handle) {
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || (type == FILE_TYPE_UNKNOWN && AnswersAsDisk(handle));
}

void HoldPort(tagCOMCTL& comm, HANDLE port) {
  comm.line.port = port;
  comm.line.switchedRts = std::nullopt;
  comm.line.PortOpen = true;
}

// A port that nothing writes to would swallow all output, so it is given up again.
bool StartWriter(tagCOMCTL& comm) {
  if (comm.io.outputQueue.Start(comm.Port())) return true;
  CloseCommPort(comm);
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return false;
}

}  // namespace

bool OpenCommPort(tagCOMCTL& comm) {
  const std::string path = Format("\\\\.\\%s", comm.line.portName.c_str());
  const HANDLE port =
      CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (!IsHandle(port)) return false;
  // Any other device, and a pipe, is the caller's to choose, even when it takes no settings.
  if (IsDiskOrFile(port)) {
    CloseHandle(port);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }

  SetupComm(port, comm.line.InBufferSize, comm.line.OutBufferSize);
  COMMTIMEOUTS readWhatIsThere{MAXDWORD, 0, 0, 0, 0};
  SetCommTimeouts(port, &readWhatIsThere);
  GetCommModemStatus(port, &comm.events.lastModemStatus);
  HoldPort(comm, port);
  if (!ApplyCommState(comm)) {
    // The mask first: a monitor replaces it, and would never wake under this one.
    SetCommMask(port, EV_CTS | EV_DSR | EV_RLSD | EV_BREAK | EV_ERR);
    StartCommNotify(comm);
  }
  return StartWriter(comm);
}

void CloseCommPort(tagCOMCTL& comm) {
  EndTransferThread(comm);
  if (!comm.line.PortOpen.exchange(false)) return;

  const UniqueHandle port(comm.line.port.exchange(INVALID_HANDLE_VALUE));
  // The writer first: it would answer the purge of its pending write by writing the rest again.
  comm.io.outputQueue.Stop();
  PurgeComm(port.Get(), PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  comm.io.givenBack.Take();
  comm.events.monitor.reset();
  if (const auto directWrite = std::move(comm.io.directWrite)) directWrite->Cancel();
}

void DropLineAndClose(tagCOMCTL& comm) {
  // Before DTR goes: the transfer restores the device's state as it ends, which would raise the line again.
  EndTransferThread(comm);
  PurgeCommInput(comm);
  PurgeCommOutput(comm);
  SwitchDtrLine(comm, false);
  CloseCommPort(comm);
}

int WINAPI SetPortOpen(HWND window, int open, char* errorText) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    CopyText("", errorText, PW_ERROR_TEXT_SIZE);
    if (comm.IsPortOpen() == (open != 0)) return true;
    if (!open) {
      DropLineAndClose(comm);
      return true;
    }
    if (comm.IsAlive() && OpenCommPort(comm)) return StartCommNotify(comm);
    CopyText(OpenFailureText(GetLastError()), errorText, PW_ERROR_TEXT_SIZE);
    return false;
  });
}

void WINAPI SetCommID(HWND window, HANDLE port) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    if (comm.IsPortOpen() && port == comm.Port()) return;
    CloseCommPort(comm);
    comm.line.port = INVALID_HANDLE_VALUE;
    if (!IsHandle(port) || !comm.IsAlive()) return;
    HoldPort(comm, port);
    if (StartWriter(comm)) StartCommNotify(comm);
  });
}

void WINAPI SetCommPort(HWND window, const char* name) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    if (!comm.IsPortOpen() && TextOf(name).size() <= kLongestPortName) comm.line.portName = TextOf(name);
  });
}

const char* WINAPI GetCommPort(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) { return comm.line.portName.c_str(); });
}

void WINAPI SetPort(HWND window, const char* name) { SetCommPort(window, name); }

const char* WINAPI GetPort(HWND window) { return GetCommPort(window); }
