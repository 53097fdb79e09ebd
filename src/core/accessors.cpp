// The exports that only read or store a field.
#include "core/field_access.h"

namespace {

constexpr auto kIdentity = &tagCOMCTL::identity;
constexpr auto kLine = &tagCOMCTL::line;
constexpr auto kIo = &tagCOMCTL::io;
constexpr auto kEvents = &tagCOMCTL::events;
constexpr auto kLookUp = &tagCOMCTL::lookUp;
constexpr auto kModem = &tagCOMCTL::modem;

}  // namespace

long WINAPI GetCommLong(HWND window) { return ReadField(window, kIdentity, &CommIdentity::CommLong); }

void WINAPI SetCommLong(HWND window, long value) { StoreField(window, kIdentity, &CommIdentity::CommLong, value); }

void WINAPI SetEventWindow(HWND window, HWND target) {
  StoreField(window, kIdentity, &CommIdentity::eventWindow, target);
}

HANDLE WINAPI GetCommID(HWND window) { return ReadField(window, kLine, &CommLineSettings::port); }

int WINAPI GetPortOpen(HWND window) { return ReadField(window, kLine, &CommLineSettings::PortOpen); }

long WINAPI GetSettingsBaud(HWND window) { return ReadField(window, kLine, &CommLineSettings::baudRate); }

int WINAPI GetInBufferSize(HWND window) { return ReadField(window, kLine, &CommLineSettings::InBufferSize); }

int WINAPI GetOutBufferSize(HWND window) { return ReadField(window, kLine, &CommLineSettings::OutBufferSize); }

int WINAPI GetDTR(HWND window) { return ReadField(window, kLine, &CommLineSettings::DTR); }

int WINAPI GetRTS(HWND window) { return ReadField(window, kLine, &CommLineSettings::RTS); }

int WINAPI GetHandshaking(HWND window) { return ReadField(window, kLine, &CommLineSettings::Handshaking); }

int WINAPI GetParityReplace(HWND window) { return ReadField(window, kLine, &CommLineSettings::ParityReplace); }

int WINAPI GetDiscardNulls(HWND window) { return ReadField(window, kLine, &CommLineSettings::NullDiscard); }

int WINAPI GetNullDiscard(HWND window) { return ReadField(window, kLine, &CommLineSettings::NullDiscard); }

void WINAPI SetNullDiscard(HWND window, int discard) {
  StoreField(window, kLine, &CommLineSettings::NullDiscard, discard);
}

int WINAPI GetCarrierTimeOut(HWND window) { return ReadField(window, kLine, &CommLineSettings::CarrierTimeOut); }

int WINAPI GetCTSTimeOut(HWND window) { return ReadField(window, kLine, &CommLineSettings::CTSTimeOut); }

int WINAPI GetDSRTimeOut(HWND window) { return ReadField(window, kLine, &CommLineSettings::DSRTimeOut); }

int WINAPI GetDriverInputTimeOut(HWND window) { return ReadField(window, kIo, &CommIoOptions::DriverInputTimeOut); }

void WINAPI SetDriverInputTimeOut(HWND window, int milliseconds) {
  StoreField(window, kIo, &CommIoOptions::DriverInputTimeOut, milliseconds);
}

int WINAPI GetInputTimeOut(HWND window) { return ReadField(window, kIo, &CommIoOptions::InputTimeOut); }

void WINAPI SetInputTimeOut(HWND window, int milliseconds) {
  StoreField(window, kIo, &CommIoOptions::InputTimeOut, milliseconds);
}

int WINAPI GetOutputTimeOut(HWND window) { return ReadField(window, kIo, &CommIoOptions::OutputTimeOut); }

void WINAPI SetOutputTimeOut(HWND window, int milliseconds) {
  StoreField(window, kIo, &CommIoOptions::OutputTimeOut, milliseconds);
}

int WINAPI GetEcho(HWND window) { return ReadField(window, kIo, &CommIoOptions::Echo); }

void WINAPI SetEcho(HWND window, int on) { StoreField(window, kIo, &CommIoOptions::Echo, on); }

int WINAPI GetInputEcho(HWND window) { return ReadField(window, kIo, &CommIoOptions::InputEcho); }

void WINAPI SetInputEcho(HWND window, int on) { StoreField(window, kIo, &CommIoOptions::InputEcho, on); }

int WINAPI GetCommEcho(HWND window) { return ReadField(window, kIo, &CommIoOptions::CommEcho); }

void WINAPI SetCommEcho(HWND window, int on) { StoreField(window, kIo, &CommIoOptions::CommEcho, on); }

int WINAPI GetLastCommEvent(HWND window) { return ReadField(window, kEvents, &CommEventState::lastEvent); }

int WINAPI GetAutoProcess(HWND window) { return ReadField(window, kEvents, &CommEventState::AutoProcess); }

int WINAPI GetInterval(HWND window) { return ReadField(window, kEvents, &CommEventState::Interval); }

int WINAPI GetRThreshold(HWND window) { return ReadField(window, kEvents, &CommEventState::RThreshold); }

int WINAPI GetSThreshold(HWND window) { return ReadField(window, kEvents, &CommEventState::SThreshold); }

int WINAPI GetNotification(HWND window) { return ReadField(window, kEvents, &CommEventState::Notification); }

void WINAPI SetNotification(HWND window, int value) {
  StoreField(window, kEvents, &CommEventState::Notification, value);
}

int WINAPI GetShutDown(HWND window) { return ReadField(window, kEvents, &CommEventState::ShutDown); }

void WINAPI SetShutDown(HWND window, int shutDown) { StoreField(window, kEvents, &CommEventState::ShutDown, shutDown); }

int WINAPI GetBusy(HWND window) { return ReadField(window, kEvents, &CommEventState::busyCount) != 0; }

void WINAPI SetEventHandler(HWND window, PortwrightEventHandler handler) {
  StoreField(window, kEvents, &CommEventState::eventCallback, handler);
}

void WINAPI SetIdleLoop(HWND window, PortwrightIdleLoop idle) {
  StoreField(window, kEvents, &CommEventState::idleCallback, idle);
}

int WINAPI GetLookUpTimeOut(HWND window) { return ReadField(window, kLookUp, &CommLookUpState::LookUpTimeOut); }

int WINAPI GetLookUpIndex(HWND window) { return ReadField(window, kLookUp, &CommLookUpState::matchedIndex); }

char WINAPI GetLookUpSeparator(HWND window) { return ReadField(window, kLookUp, &CommLookUpState::LookUpSeparator); }

void WINAPI SetLookUpSeparator(HWND window, char separator) {
  StoreField(window, kLookUp, &CommLookUpState::LookUpSeparator, separator);
}

int WINAPI GetDialMode(HWND window) { return ReadField(window, kModem, &CommModemState::DialMode); }

void WINAPI SetDialMode(HWND window, int mode) { StoreField(window, kModem, &CommModemState::DialMode, mode); }

int WINAPI GetDialTimeOut(HWND window) { return ReadField(window, kModem, &CommModemState::DialTimeOut); }

void WINAPI SetDialTimeOut(HWND window, int milliseconds) {
  StoreField(window, kModem, &CommModemState::DialTimeOut, milliseconds);
}
