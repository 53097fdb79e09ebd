// Dialling, answering and hanging up.
#include "control/tapi/tapi_app.h"
#include "control/tapi/tapi_block.h"
#include "platform/format.h"
#include "platform/messages.h"

namespace {

constexpr size_t kLongestNumber = 127;
constexpr DWORD kRingsBeforeAnswer = 5;
constexpr DWORD kDialToneWait = 4000;
constexpr DWORD kDialWaitStep = 50;
constexpr DWORD kRoomForPortName = 60;

// Part of a number is somebody else's number, so one that does not fit is not dialled at all.
bool FitsDial(std::string_view number) {
  return !number.empty() && number.size() <= kLongestNumber && number.find('\0') == std::string_view::npos;
}

LINECALLPARAMS DataCall(DWORD maximumRate) {
  LINECALLPARAMS CallParams{};
  CallParams.dwTotalSize = sizeof CallParams;
  CallParams.dwBearerMode = LINEBEARERMODE_VOICE;
  CallParams.dwMaxRate = maximumRate;
  CallParams.dwMediaMode = LINEMEDIAMODE_DATAMODEM;
  CallParams.dwCallParamFlags = LINECALLPARAMFLAGS_IDLE;
  CallParams.dwAddressMode = LINEADDRESSMODE_ADDRESSID;
  CallParams.DialParams.dwWaitForDialtone = kDialToneWait;
  return CallParams;
}

}  // namespace

LONG CTapiApp::OpenLine(DWORD device, DWORD privileges) {
  m_dwDevice = device;
  const LONG result = lineOpenA(m_hLineApp, device, &m_hLine, NegotiateAPIVersion(device), 0, 0, privileges,
                                LINEMEDIAMODE_DATAMODEM, nullptr);
  if (result != 0) m_hLine = 0;
  return result;
}

// The line's call goes with it, and what TAPI still has to say about either is no longer listened to.
LONG CTapiApp::CloseLine() {
  m_hCall = 0;
  m_bDropped = m_bIdle = false;
  m_bAnswering = false;
  m_requests.clear();
  m_lMakeCallRequest = 0;  // TAPI may give its number to a later request
  m_dwDevice = kNoDevice;
  return m_hLine ? lineClose(std::exchange(m_hLine, 0)) : 0;
}

void CTapiApp::ReleaseCall() {
  const bool wasAnswering = m_bAnswering;
  const DWORD device = m_dwDevice;
  CloseLine();
  if (wasAnswering) SetAnswer(true, device);
}

// The host may have opened a serial port since it hung up.
void CTapiApp::GiveUpCallsPort() {
  if (m_pControl->IsTapiConnected()) m_pControl->OnTapiDisconnect();
}

LONG CTapiApp::Remember(LONG request) {
  if (request > 0) m_requests.push_back(request);
  return request;
}

bool CTapiApp::SetAnswer(bool answer, DWORD device) {
  return TracedOr(false, "SetAnswer", [&] {
    TracelyTrace(Format("SetAnswer(%d)", answer).c_str());
    if (m_bDisabled || m_bThreadEnded) {
      TracelyTrace("TAPI is disabled");
      return false;
    }
    if (answer == m_bAnswering) {
      TracelyTrace("AnswerCalls set to same value - no action take");
      return true;
    }
    if (!answer) {
      StopAnswering();
    } else if (!StartAnswering(device)) {
      return false;
    }
    TracelyTrace(Format("SetAnswer returns %d", answer).c_str());
    return answer;
  });
}

bool CTapiApp::StartAnswering(DWORD device) {
  if (m_bDropped) CloseLine();
  if (m_hLine) return false;
  const LONG opened = OpenLine(device, LINECALLPRIVILEGE_OWNER);
  TracelyTrace(Format("LineOpen returns 0x%lx", opened).c_str());
  if (opened != 0) {
    TracelyTrace("lineOpen failed");
    return false;
  }
  m_bAnswering = true;
  // A line reports no ring until it is asked to.
  lineSetStatusMessages(m_hLine, LINEDEVSTATE_RINGING, 0);
  TracelyTrace(Format("lineSetNumRings(5) returns %ld", lineSetNumRings(m_hLine, 0, kRingsBeforeAnswer)).c_str());
  return true;
}

void CTapiApp::StopAnswering() {
  const bool endsConnection = m_pControl->IsTapiConnected();
  GiveUpCallsPort();
  TracelyTrace(Format("LineClose returns 0x%lx", CloseLine()).c_str());
  if (endsConnection) m_pControl->NotifyEvent(PW_EVENT_CARRIER);
}

bool CTapiApp::Dial(DWORD device, const std::string& number, DWORD maximumRate) {
  return Attempt(false, "Dial", [&] {
    if (!PlaceCall(device, number, maximumRate)) return false;
    // No message is handled before this, however soon the thread has fetched it.
    m_nCallResult = CallResult::kDialling;
    while (m_nCallResult == CallResult::kDialling) {
      if (!PumpMessages() || m_pControl->IsDialAbandoned()) HangUp();
    }
    if (m_bAnswering) return false;  // a handler has put the line to another use
    if (m_nCallResult == CallResult::kConnected) return true;
    if (m_hCall && !m_bDropped) lineDrop(m_hCall, nullptr, 0);
    CloseLine();
    return false;
  });
}

bool CTapiApp::PlaceCall(DWORD device, const std::string& number, DWORD maximumRate) {
  if (m_bThreadEnded) return FailDial(kTelephonyUnavailable);
  // A host that hangs up and dials again has given TAPI no chance to report the old call idle.
  if (m_bDropped) ReleaseCall();
  if (m_hLine) return FailDial(kConnectionUnavailable);

  m_szNumber = FitsDial(number) && number.starts_with('+') ? TranslatePhoneNumber(device, number) : number;
  if (!FitsDial(m_szNumber)) return FailDial("Bad Address");
  if (OpenLine(device, LINECALLPRIVILEGE_NONE) != 0) {
    TracelyTrace("lineOpen failed");
    return FailDial(kConnectionUnavailable);
  }

  m_pszLastError = nullptr;
  LINECALLPARAMS CallParams = DataCall(maximumRate);
  m_lMakeCallRequest = Remember(lineMakeCallA(m_hLine, &m_hPlacedCall, m_szNumber.c_str(), 0, &CallParams));
  if (m_lMakeCallRequest >= 0) return true;
  TracelyTrace("lineMakeCall failed");
  CloseLine();
  return FailDial("No Dial Tone");
}

bool CTapiApp::FailDial(const char* reason) {
  m_pszLastError = reason;
  return false;
}

bool CTapiApp::PumpMessages() {
  return Attempt(true, "CTapiApp", [&] {
    const auto isDialling = [&] { return m_nCallResult == CallResult::kDialling; };
    if (!PumpMessagesWhile(isDialling)) return false;
    if (isDialling()) MsgWaitForMultipleObjects(0, nullptr, FALSE, kDialWaitStep, QS_ALLINPUT);
    return true;
  });
}

bool CTapiApp::HangUp() {
  return TracedOr(false, "HangUp", [&] {
    m_pControl->OnTapiDisconnect();
    return !m_bDisabled && EndCall();
  });
}

bool CTapiApp::EndCall() {
  if (!m_hCall) {
    CloseLine();
    Cancel();
    return true;
  }
  if (m_nCallResult != CallResult::kEnded) Cancel();
  if (std::exchange(m_bDropped, true)) return true;
  const LONG request = Remember(lineDrop(m_hCall, nullptr, 0));
  // Unless it is idle already, a call that cannot be dropped would block the line for good, and so would one that
  // nobody is left to hear become idle.
  if (m_bThreadEnded || (request < 0 && request != static_cast<LONG>(LINEERR_INVALCALLSTATE))) ReleaseCall();
  return request >= 0;
}

void CTapiApp::Cancel() {
  m_nCallResult = CallResult::kEnded;
  if (!m_pszLastError) m_pszLastError = "Canceled";
}

HANDLE CTapiApp::GetCommHandle() const {
  return Attempt(INVALID_HANDLE_VALUE, "GetCommHandle", [&] {
    const TapiBlock<VARSTRING> id(
        [&](VARSTRING* text) { return lineGetIDA(0, 0, m_hCall, LINECALLSELECT_CALL, text, "comm/datamodem"); },
        sizeof(VARSTRING) + kRoomForPortName);
    if (!id || id->dwStringSize < sizeof(HANDLE)) return INVALID_HANDLE_VALUE;
    const std::vector<HANDLE> port = id.Entries<HANDLE>(id->dwStringOffset, 1);
    return !port.empty() && IsHandle(port[0]) ? port[0] : INVALID_HANDLE_VALUE;
  });
}
