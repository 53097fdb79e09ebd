#include <algorithm>

#include "core/settings.h"
#include "core/transfer_link.h"
#include "platform/format.h"

namespace {

constexpr int kKeepDeviceHandshaking = -1;
constexpr int kLargestFlowLimit = 8192;
constexpr char kXOn = 17;
constexpr char kXOff = 19;

void TraceDeviceState(const DCB& state) {
  const auto number = [](const char* name, int value) { TracelyTrace(Format("%s=%d\r\n", name, value).c_str()); };
  const auto flag = [](const char* name, DWORD value) {
    TracelyTrace(Format("%s=%s\r\n", name, value ? "True" : "False").c_str());
  };
  number("BaudRate", static_cast<int>(state.BaudRate));
  number("ByteSize", state.ByteSize);
  number("EofChar", state.EofChar);
  number("ErrorChar", state.ErrorChar);
  number("EvtChar", state.EvtChar);
  flag("fAbortOnError", state.fAbortOnError);
  flag("fBinary", state.fBinary);
  flag("fDsrSensitivity", state.fDsrSensitivity);
  flag("fDtrControl", state.fDtrControl);
  flag("fDummy2", state.fDummy2);
  flag("fErrorChar", state.fErrorChar);
  flag("fInX", state.fInX);
  flag("fNull", state.fNull);
  flag("fOutX", state.fOutX);
  flag("fOutxCtsFlow", state.fOutxCtsFlow);
  flag("fOutxDsrFlow", state.fOutxDsrFlow);
  flag("fParity", state.fParity);
  flag("fRtsControl", state.fRtsControl);
  flag("fTXContinueOnXoff", state.fTXContinueOnXoff);
  number("Parity", state.Parity);
  number("StopBits", state.StopBits);
  number("wReserved", state.wReserved);
  number("wReserved1", state.wReserved1);
  number("XoffChar", state.XoffChar);
  number("XoffLim", state.XoffLim);
  number("XonChar", state.XonChar);
  number("XonLim", state.XonLim);
}

void SetFlowControl(DCB& state, const tagCOMCTL& comm) {
  const CommLineSettings& line = comm.line;
  state.XonLim = state.XoffLim = static_cast<WORD>(std::clamp(line.InBufferSize / 4, 0, kLargestFlowLimit));
  state.XonChar = kXOn;
  state.XoffChar = kXOff;
  if (line.Handshaking == kKeepDeviceHandshaking) return;

  const bool hardware = line.Handshaking & PW_HANDSHAKE_RTSCTS;
  state.fOutxCtsFlow = hardware;
  // A transfer's data contains these two characters.
  state.fInX = state.fOutX = (line.Handshaking & PW_HANDSHAKE_XONXOFF) && !IsTransferRunning(comm);
  state.fRtsControl = !line.RTS ? RTS_CONTROL_DISABLE : hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
}

BYTE FieldOr(int field, BYTE whenEmpty) { return field == kEmptyField ? whenEmpty : static_cast<BYTE>(field); }

void StoreAndApply(HWND window, int CommLineSettings::*field, int value) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    comm.line.*field = value;
    ApplyCommState(comm);
  });
}

void StoreWhileClosed(HWND window, int CommLineSettings::*field, int value) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    if (!comm.IsPortOpen()) comm.line.*field = value;
  });
}

}  // namespace

bool ApplyCommState(tagCOMCTL& comm, bool useBaudRate) {
  const CommLineSettings& line = comm.line;
  DCB state{};
  state.DCBlength = sizeof state;
  if (!comm.IsPortOpen() || !GetCommState(comm.Port(), &state)) return false;
  TraceDeviceState(state);

  if (useBaudRate && line.baudRate != 0) state.BaudRate = line.baudRate;
  state.ByteSize = FieldOr(line.dataBits, 8);
  state.Parity = FieldOr(line.parity, NOPARITY);
  state.StopBits = FieldOr(line.stopBits, ONESTOPBIT);
  state.fBinary = true;
  state.fParity = line.ParityReplace != 0;
  state.fErrorChar = line.ParityReplace != kNoParityReplace;
  state.ErrorChar = state.fErrorChar ? static_cast<char>(line.ParityReplace) : '\0';
  state.fNull = line.NullDiscard != 0;
  state.fDtrControl = line.DTR ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
  state.fOutxDsrFlow = false;
  state.fDsrSensitivity = false;
  state.fTXContinueOnXoff = false;
  state.fAbortOnError = false;
  state.fDummy2 = 0;
  state.wReserved = 0;
  SetFlowControl(state, comm);

  TraceDeviceState(state);
  return SetCommState(comm.Port(), &state);
}

void WINAPI SetHandshaking(HWND window, int handshaking) {
  StoreAndApply(window, &CommLineSettings::Handshaking, handshaking);
}

void WINAPI SetParityReplace(HWND window, int character) {
  StoreAndApply(window, &CommLineSettings::ParityReplace, std::max(character, kNoParityReplace));
}

void WINAPI SetDiscardNulls(HWND window, int discard) {
  StoreAndApply(window, &CommLineSettings::NullDiscard, discard);
}

void WINAPI SetCarrierTimeOut(HWND window, int milliseconds) {
  StoreAndApply(window, &CommLineSettings::CarrierTimeOut, milliseconds);
}

void WINAPI SetCTSTimeOut(HWND window, int milliseconds) {
  StoreAndApply(window, &CommLineSettings::CTSTimeOut, milliseconds);
}

void WINAPI SetDSRTimeOut(HWND window, int milliseconds) {
  StoreAndApply(window, &CommLineSettings::DSRTimeOut, milliseconds);
}

void WINAPI SetInputDriverTimeOut(HWND window, int milliseconds) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    comm.io.DriverInputTimeOut = milliseconds;
    ApplyCommState(comm);
  });
}

void WINAPI SetInBufferSize(HWND window, int size) { StoreWhileClosed(window, &CommLineSettings::InBufferSize, size); }

void WINAPI SetOutBufferSize(HWND window, int size) {
  StoreWhileClosed(window, &CommLineSettings::OutBufferSize, size);
}
