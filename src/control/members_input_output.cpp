// Reading, sending and waiting for texts. The host's handlers run inside the members that wait.
#include <algorithm>
#include <utility>

#include "control/member_pattern.h"
#include "control/property_guard.h"
#include "core/events.h"
#include "core/yield.h"
#include "platform/deadline.h"
#include "platform/format.h"

namespace {

constexpr int kLargestInput = 1 << 20;
constexpr int kLongestLine = 1023;
constexpr DWORD kPolledInputStep = 10;
constexpr DWORD kPartialInputStep = 2;
// An answer that has stopped this long is not coming soon, and the monitor's own wakes will do for the rest.
constexpr DWORD kQuickLookTime = 100;
constexpr char kOutputBufferFull[] = "The OutputBuffer is full.  Increase the value of the OutTimeOut property.";

void LogWhateverTheSwitches(HWND window, const std::string& text, std::string_view data = {}) {
  TracelyMsg(window, 0, text.c_str(), data.data(), static_cast<int>(data.size()));
}

// How many of the wanted bytes are there when the wait ends; without a number, all that are there now.
int AwaitInput(HWND window, int wanted) {
  if (wanted == 0) return GetInBufferCount(window);
  const Deadline deadline(DurationOf(GetInputTimeOut(window)));
  int count = 0;
  Deadline quickLooks(0);
  const auto goesOn = [&] {
    if (const int last = std::exchange(count, GetInBufferCount(window)); count != last) {
      quickLooks = Deadline(kQuickLookTime);
    }
    return count < wanted && !deadline.HasPassed() && WithRecord(window, MayWait);
  };
  // The monitor wakes the thread with a message when a byte comes, but a port that is polled tells nobody. Nor does
  // the monitor while it pauses between the reports of a driver that tells of unread bytes again and again: while
  // part of the count is there and more came of late, the wait looks for itself.
  const DWORD slowStep = GetInterval(window) != 0 ? kPolledInputStep : INFINITE;
  while (goesOn()) {
    const bool isQuitWaiting = !PumpWaitingMessages();
    // Only a message calls for the pump again.
    for (DWORD woken = WAIT_TIMEOUT; woken == WAIT_TIMEOUT && goesOn();) {
      const DWORD step = count > 0 && !quickLooks.HasPassed() ? kPartialInputStep : slowStep;
      // While a WM_QUIT waits, the queue looks as if a message had just been posted: only a sent one can wake it then.
      woken = MsgWaitForMultipleObjectsEx(0, nullptr, std::min(step, deadline.Remaining()),
                                          isQuitWaiting ? QS_SENDMESSAGE : QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }
  return std::min(wanted, GetInBufferCount(window));
}

}  // namespace

void CKelCommCtl::CheckAutoReceive(const char* member) const {
  if (ReceivesAutomatically(m_properties.AutoProcess)) {
    Fail(kIllegalCall, Format("Cannot access the %s property while AutoReceive is True.", member));
  }
}

Variant CKelCommCtl::ReadInput(long length, long mode) {
  CheckAutoReceive("Input");
  const CPropertyGuard guard(*this, "Input");
  const HWND window = GetCommWindow();
  ClearLastCommError(window);
  const int count = AwaitInput(window, length);
  if (count < 0 || count > kLargestInput) return {};

  std::string bytes(count, '\0');
  bytes.resize(GetInput(window, bytes.data(), count));
  LogGetBytes("Input", bytes);
  if (bytes.empty()) {
    LogWhateverTheSwitches(window, Format("INPUT (2332): Bytes read = %d, Inbuffercount=%d, size=%d ", 0,
                                          GetInBufferCount(window), count));
  }
  if (mode != InputMode_Text) return Variant(ByteArray(bytes));
  return Variant(bytes.empty() ? Bstr() : Bstr(bytes));
}

STDMETHODIMP CKelCommCtl::get_ComInput(VARIANT* value) {
  return Return(value, [&] { return ReadInput(m_properties.InputLen, m_properties.InputMode).Detach(); });
}

STDMETHODIMP CKelCommCtl::get_Input(VARIANT* value) { return get_ComInput(value); }

STDMETHODIMP CKelCommCtl::get_ComLineInput(BSTR* value) {
  return Get("LineInput", value, [&](HWND window) {
    CheckAutoReceive("LineInput");
    const CPropertyGuard guard(*this, "LineInput");
    ClearLastCommError(window);
    std::string line(kLongestLine, '\0');
    line.resize(GetLineInput(window, line.data(), kLongestLine));
    return line;
  });
}

STDMETHODIMP CKelCommCtl::get_LineInput(BSTR* value) { return get_ComLineInput(value); }

int CKelCommCtl::AwaitLookUp(HWND window) {
  const CPropertyGuard guard(*this, "LookUp");
  const std::string targets = TargetList(m_properties.LookUpText.Ansi(), m_properties.LookUpSeparator);
  SetLookUpTimeOut(window, m_properties.LookUpTimeOut);
  const int length = m_properties.LookUpInputLen;
  if (length == 0) return DiscardUntilLookUp(window, targets.c_str());
  // The host's length may be more than there is memory for.
  return ResultOr(kNoMatch, [&] {
    std::string captured(length, '\0');
    const int index = InputUntilLookUp(window, targets.c_str(), captured.data(), length);
    m_properties.LookUpInput = Bstr(captured.c_str());
    return index;
  });
}

STDMETHODIMP CKelCommCtl::get_LookUp(long* value) {
  return Get("LookUp", value, [&](HWND window) {
    ClearLastCommError(window);
    return ReceivesAutomatically(GetAutoProcess(window)) ? GetLookUpIndex(window) : AwaitLookUp(window);
  });
}

STDMETHODIMP CKelCommCtl::get_LookUpInput(BSTR* value) { return Get("LookUpInput", value, m_properties.LookUpInput); }

STDMETHODIMP CKelCommCtl::get_LookUpInputLen(long* value) {
  return Get("LookUpInputLen", value, m_properties.LookUpInputLen);
}
STDMETHODIMP CKelCommCtl::put_LookUpInputLen(long value) {
  return PutStored("LookUpInputLen", m_properties.LookUpInputLen, value, SetLookUpInputLen);
}

STDMETHODIMP CKelCommCtl::get_LookUpTimeOut(long* value) {
  return Get("LookUpTimeOut", value, m_properties.LookUpTimeOut);
}
STDMETHODIMP CKelCommCtl::put_LookUpTimeOut(long value) {
  return PutStored("LookUpTimeOut", m_properties.LookUpTimeOut, value, SetLookUpTimeOut);
}

STDMETHODIMP CKelCommCtl::get_LookUpSeparator(BSTR* value) {
  const char text[] = {m_properties.LookUpSeparator, '\0'};
  return Get("LookUpSeparator", value, TextOf(text));
}

STDMETHODIMP CKelCommCtl::put_LookUpSeparator(BSTR value) {
  return Put("LookUpSeparator", value, [&](HWND, const char* text) { m_properties.LookUpSeparator = text[0]; });
}

STDMETHODIMP CKelCommCtl::get_LookUpText(BSTR* value) { return Get("LookUpText", value, m_properties.LookUpText); }

STDMETHODIMP CKelCommCtl::put_LookUpText(BSTR value) {
  return PutStored("LookUpText", m_properties.LookUpText, value,
                   [&](HWND window, const char* text) { SetLookUpText(window, text, m_properties.LookUpSeparator); });
}

HRESULT CKelCommCtl::GetModemAnswer(const char* name, VARIANT_BOOL* result, int(WINAPI* command)(HWND)) {
  return Get(name, result, [&](HWND window) {
    const CPropertyGuard guard(*this, name);
    CheckAutoReceive(name);
    return command(window);
  });
}

STDMETHODIMP CKelCommCtl::get_InitModem(VARIANT_BOOL* value) { return GetModemAnswer("InitModem", value, InitModem); }

STDMETHODIMP CKelCommCtl::get_InitModemForAnswer(VARIANT_BOOL* value) {
  return GetModemAnswer("InitModemForAnswer", value, InitModemForAnswer);
}

std::string CKelCommCtl::BytesToSend(const VARIANT& value) const {
  if (value.vt != (VT_ARRAY | VT_UI1)) {
    std::optional<std::string> text = AsAnsiText(value);
    if (!text) Fail(kTypeMismatch, "Type mismatch.");
    return std::move(*text);
  }
  if (SafeArrayGetDim(value.parray) != 1) {
    Fail(E_INVALIDARG, "Output only accepts one-dimensional byte arrays or strings.");
  }
  std::string bytes = BytesOfArray(value.parray);
  const long first = value.parray->rgsabound[0].lLbound;
  const long size = static_cast<long>(bytes.size());
  LogWhateverTheSwitches(GetCommWindow(), Format("lbound=%ld, ubound=%ld, size=%ld: ", first, first + size - 1, size),
                         bytes);
  return bytes;
}

STDMETHODIMP CKelCommCtl::put_Output(VARIANT value) {
  return Run([&] {
    const HWND window = GetCommWindow();
    if (!GetPortOpen(window)) return;
    ClearLastCommError(window);
    const std::string bytes = BytesToSend(value);
    const bool isQueued = OutputBytes(window, bytes);
    LogPutBytes("Output", bytes);
    if (!isQueued) Fail(kControlError, kCannotWrite);
  });
}

STDMETHODIMP CKelCommCtl::put_OutputLine(BSTR value) {
  return Run([&] {
    const CPropertyGuard guard(*this, "OutputLine");
    const HWND window = GetCommWindow();
    if (!GetPortOpen(window)) return;
    const std::string line = AnsiTextOf(value);
    const bool isQueued = OutputBytes(window, line) && OutputBytes(window, "\r");
    LogPutBytes("OutputLine", line);
    if (!isQueued) Fail(kControlError, kOutputBufferFull);
  });
}

STDMETHODIMP CKelCommCtl::put_OutputModem(BSTR value) {
  return Run([&] {
    const CPropertyGuard guard(*this, "OutputModem");
    const HWND window = GetCommWindow();
    ClearLastCommError(window);
    const std::string command = AnsiTextOf(value);
    const bool isQueued = OutputModem(window, command.c_str());
    LogPutBytes("OutputModem", command);
    if (!isQueued) Fail(kControlError, kOutputBufferFull);
  });
}
