// Driving a Hayes modem.
#include "core/lookup.h"
#include "core/modem_lines.h"
#include "core/modem_options.h"
#include "core/port_io.h"
#include "core/send_receive.h"
#include "core/yield.h"
#include "platform/deadline.h"
#include "platform/format.h"

namespace {

constexpr DWORD kPauseBeforeCommand = 200;
constexpr DWORD kTildePause = 1000;
constexpr DWORD kDtrPulse = 200;
constexpr DWORD kAnswerTimeOut = 8000;

constexpr std::string_view kCommandResults[] = {"OK", "ERROR"};
// In the order of PortwrightDialResult.
constexpr std::string_view kDialResults[] = {"CONNECT", "NO CARRIER", "NO DIALTONE", "BUSY"};

bool HasCarrier(const tagCOMCTL& comm) { return IsLineOn(comm, MS_RLSD_ON); }

bool SendCommand(tagCOMCTL& comm, std::string_view command) {
  Pause(comm, kPauseBeforeCommand);
  bool sent = true;
  for (size_t at = 0; at < command.size(); ++at) {
    char byte = command[at];
    if (byte == '~') {
      Pause(comm, kTildePause);
      continue;
    }
    if (byte == '^') {
      if (++at == command.size()) break;
      byte = static_cast<char>(command[at] - '@');
    }
    sent = sent && TerminalSend(comm, {&byte, 1});
  }
  return sent && comm.IsAlive();
}

bool SendModemString(tagCOMCTL& comm, int index) { return SendCommand(comm, GetModemString(comm.modem, index)); }

int AwaitResult(tagCOMCTL& comm, std::span<const std::string_view> results, DWORD milliseconds) {
  const DWORD kept = comm.lookUp.LookUpTimeOut;
  ChangeLookUpTimeOut(comm.lookUp, milliseconds);
  const ScopeExit restore([&] { WithoutThrowing([&] { ChangeLookUpTimeOut(comm.lookUp, kept); }); });
  return ReadUntilLookUp(comm, results);
}

bool AwaitOk(tagCOMCTL& comm) { return AwaitResult(comm, kCommandResults, kAnswerTimeOut) == 0; }

bool RunModemString(tagCOMCTL& comm, int index) {
  SendModemString(comm, index);
  return AwaitOk(comm);
}

bool HangUpModem(tagCOMCTL& comm) {
  if (comm.modem.dialling) {
    EchoAndQueue(comm, "\r");  // any character makes a modem give up its call
    comm.modem.hangUpRequested = true;
    return true;
  }
  if (HasCarrier(comm)) {
    const int kept = comm.line.DTR;
    ChangeDtrSetting(comm, 0);
    Pause(comm, kDtrPulse);
    ChangeDtrSetting(comm, kept);
    if (HasCarrier(comm) && RunModemString(comm, kModemHangUp)) return true;
  }
  return comm.IsAlive() && !HasCarrier(comm);
}

bool DisconnectModem(tagCOMCTL& comm) {
  if (HasCarrier(comm)) {
    SwitchDtrLine(comm, false);
    Pause(comm, kDtrPulse);
    SwitchDtrLine(comm, true);
    if (HasCarrier(comm)) SendModemString(comm, kModemHangUp);
  }
  return comm.IsAlive() && !HasCarrier(comm);
}

bool Initialise(tagCOMCTL& comm) {
  HangUpModem(comm);
  return RunModemString(comm, kModemInit);
}

int DialNumber(tagCOMCTL& comm, std::string_view number) {
  CommModemState& modem = comm.modem;
  PurgeCommInput(comm);
  PurgeCommOutput(comm);
  SendModemString(comm, static_cast<int>(kModemToneDial + static_cast<unsigned>(modem.DialMode)));
  EchoAndQueue(comm, number);
  EchoAndQueue(comm, "\r");

  modem.dialling = true;
  modem.hangUpRequested = false;
  const ScopeExit end([&] { modem.dialling = modem.hangUpRequested = false; });
  const int result = AwaitResult(comm, kDialResults, DurationOf(modem.DialTimeOut));
  // The hang-up has sent the return that gives up the call, and one is enough.
  if (modem.hangUpRequested && comm.IsAlive()) return PW_DIAL_CANCELLED;
  if (result != kNoMatch) return result;
  EchoAndQueue(comm, "\r");
  return PW_DIAL_TIMEOUT;
}

}  // namespace

// On a copy: the text may be the screen's own, from GetTextAt, which the echo and the data that arrives during the
// pauses overwrite.
int WINAPI OutputModem(HWND window, const char* command) {
  return WithRecord(window, [&](tagCOMCTL& comm) { return SendCommand(comm, std::string(TextOf(command))); });
}

int WINAPI WaitForOk(HWND window) { return WithRecord(window, AwaitOk); }

int WINAPI CheckModem(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) {
    SendCommand(comm, "AT^M");
    return AwaitOk(comm);
  });
}

int WINAPI InitModem(HWND window) { return WithRecord(window, Initialise); }

int WINAPI InitModemForAnswer(HWND window) {
  return WithRecord(window, [](tagCOMCTL& comm) { return Initialise(comm) && RunModemString(comm, kModemAnswer); });
}

// On a copy, as OutputModem.
int WINAPI Dial(HWND window, const char* number) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    return ResultOr<int>(PW_DIAL_TIMEOUT, [&] { return DialNumber(comm, std::string(TextOf(number))); });
  });
}

int WINAPI HangUp(HWND window) { return WithRecord(window, HangUpModem); }

int WINAPI Disconnect(HWND window) { return WithRecord(window, DisconnectModem); }
