#include "core/modem_lines.h"

#include "core/settings.h"

void SwitchDtrLine(const tagCOMCTL& comm, bool on) {
  if (comm.IsPortOpen()) EscapeCommFunction(comm.Port(), on ? SETDTR : CLRDTR);
}

void SwitchRtsLine(const tagCOMCTL& comm, bool on) {
  if (comm.IsPortOpen()) EscapeCommFunction(comm.Port(), on ? SETRTS : CLRRTS);
}

void SwitchBreak(const tagCOMCTL& comm, bool on) {
  if (comm.IsPortOpen()) (on ? SetCommBreak : ClearCommBreak)(comm.Port());
}

void ChangeDtrSetting(tagCOMCTL& comm, int on) {
  comm.line.DTR = on;
  ApplyCommState(comm);
  SwitchDtrLine(comm, on);
}

bool IsLineOn(const tagCOMCTL& comm, DWORD line) {
  DWORD status = 0;
  return comm.IsPortOpen() && GetCommModemStatus(comm.Port(), &status) && (status & line);
}

void WINAPI SetDTR(HWND window, int on) {
  WithRecord(window, [&](tagCOMCTL& comm) { ChangeDtrSetting(comm, on); });
}

void WINAPI SetRTS(HWND window, int on) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    comm.line.RTS = on;
    comm.line.switchedRts = on != 0;
    SwitchRtsLine(comm, on);
  });
}

void WINAPI SetBreak(HWND window, int on) {
  WithRecord(window, [&](tagCOMCTL& comm) { SwitchBreak(comm, on); });
}

int WINAPI GetBreak(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) {
    DWORD mask = 0;
    return comm.IsPortOpen() && GetCommMask(comm.Port(), &mask) && (mask & EV_BREAK);
  });
}

int WINAPI GetCTS(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) { return IsLineOn(comm, MS_CTS_ON); });
}

int WINAPI GetDSR(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) { return IsLineOn(comm, MS_DSR_ON); });
}

int WINAPI GetCarrier(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) { return IsLineOn(comm, MS_RLSD_ON); });
}
