// The message thread, and what the control's thread does about each line message.
#include <algorithm>
#include <span>

#include "com/com_ptr.h"
#include "control/tapi/tapi_app.h"
#include "platform/format.h"
#include "platform/module.h"
#include "platform/scope.h"

namespace {

constexpr UINT kLineMessageWaits = WM_APP;
constexpr UINT kThreadHasEnded = WM_APP + 1;
constexpr DWORD kMessageWait = 1000;

struct NamedValue {
  DWORD value;
  const char* name;
};

constexpr NamedValue kMessageNames[] = {
    {LINE_ADDRESSSTATE, "LINE_ADDRESSSTATE"},
    {LINE_CALLINFO, "LINE_CALLINFO"},
    {LINE_CLOSE, "LINE_CLOSE"},
    {LINE_DEVSPECIFIC, "LINE_DEVSPECIFIC"},
    {LINE_DEVSPECIFICFEATURE, "LINE_DEVSPECIFICFEATURE"},
    {LINE_GATHERDIGITS, "LINE_GATHERDIGITS"},
    {LINE_GENERATE, "LINE_GENERATE"},
    {LINE_LINEDEVSTATE, "LINE_LINEDEVSTATE"},
    {LINE_MONITORDIGITS, "LINE_MONITORDIGITS"},
    {LINE_MONITORMEDIA, "LINE_MONITORMEDIA"},
    {LINE_MONITORTONE, "LINE_MONITORTONE"},
    {LINE_REQUEST, "LINE_REQUEST"},
    {LINE_CREATE, "LINE_CREATE"},
    {LINE_AGENTSPECIFIC, "LINE_AGENTSPECIFIC"},
    {LINE_AGENTSTATUS, "LINE_AGENTSTATUS"},
    {LINE_APPNEWCALL, "LINE_APPNEWCALL"},
    {LINE_PROXYREQUEST, "LINE_PROXYREQUEST"},
    {LINE_REMOVE, "LINE_REMOVE"},
};

constexpr NamedValue kCallStateNames[] = {
    {LINECALLSTATE_IDLE, "Idle"},           {LINECALLSTATE_OFFERING, "Offering"},
    {LINECALLSTATE_ACCEPTED, "Accepted"},   {LINECALLSTATE_DIALTONE, "Dial tone"},
    {LINECALLSTATE_DIALING, "Dialing"},     {LINECALLSTATE_RINGBACK, "Ring back"},
    {LINECALLSTATE_BUSY, "Busy"},           {LINECALLSTATE_SPECIALINFO, "Special Info"},
    {LINECALLSTATE_CONNECTED, "Connected"}, {LINECALLSTATE_PROCEEDING, "Proceeding"},
    {LINECALLSTATE_ONHOLD, "On Hold"},      {LINECALLSTATE_DISCONNECTED, "Disconnected - "},
    {LINECALLSTATE_UNKNOWN, "Unkown"},
};

constexpr NamedValue kDialToneNames[] = {
    {LINEDIALTONEMODE_NORMAL, "Normal"},     {LINEDIALTONEMODE_SPECIAL, "Special"},
    {LINEDIALTONEMODE_INTERNAL, "Internal"}, {LINEDIALTONEMODE_EXTERNAL, "External"},
    {LINEDIALTONEMODE_UNKNOWN, "Unknown"},   {LINEDIALTONEMODE_UNAVAIL, "Unavailable"},
};

constexpr NamedValue kDisconnectReasons[] = {
    {LINEDISCONNECTMODE_REJECT, "Call rejected"},
    {LINEDISCONNECTMODE_BUSY, "Busy"},
    {LINEDISCONNECTMODE_NOANSWER, "No Answer"},
    {LINEDISCONNECTMODE_BADADDRESS, "Bad Address"},
    {LINEDISCONNECTMODE_UNREACHABLE, "Destination Unreachable"},
    {LINEDISCONNECTMODE_NODIALTONE, "No Dial Tone"},
};

const char* NameOf(DWORD value, std::span<const NamedValue> table, const char* other) {
  const auto found = std::ranges::find(table, value, &NamedValue::value);
  return found == table.end() ? other : found->name;
}

std::string TraceLineOf(const LINEMESSAGE& message) {
  if (message.dwMessageID == LINE_REPLY) return "\nLine message received: LINE_REPLY\n";
  if (message.dwMessageID == LINE_CALLSTATE) {
    std::string state = NameOf(message.dwParam1, kCallStateNames, "Other");
    // The mode follows the word without a blank: readers of the log match the line as it stands.
    if (message.dwParam1 == LINECALLSTATE_DIALTONE) state += NameOf(message.dwParam2, kDialToneNames, "Other");
    return Format("Line message received: LINE_CALLSTATE  %s\n", state.c_str());
  }
  const char* name = NameOf(message.dwMessageID, kMessageNames, nullptr);
  return name ? Format("Line message received: %s\n", name) : "Unknown line message!\n";
}

}  // namespace

bool CTapiApp::StartMessageThread() {
  // Of a system class, because one of the library's own would stay registered after the library has gone.
  m_window = CreateWindowExA(0, "Static", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, LibraryInstance(), nullptr);
  if (!m_window) return false;
  SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
  return m_thread.Start([this](const KernelEvent& stop) { ThreadProc(stop); });
}

void CTapiApp::StopMessageThread() {
  m_thread.Stop();
  if (m_window) DestroyWindow(std::exchange(m_window, nullptr));
  m_messages.clear();
}

void CTapiApp::ThreadProc(const KernelEvent& stop) {
  const ComApartment apartment;
  TapiMessageLoop(stop);
}

int CTapiApp::TapiMessageLoop(const KernelEvent& stop) {
  const HANDLE hArray[] = {m_hTapiEvent, stop.Get()};
  // Behind every message that it has passed over, so that those are handled first.
  const auto end = [&] {
    m_bThreadEnded = true;
    PostMessageA(m_window, kThreadHasEnded, 0, 0);
    return -1;
  };
  while (!stop.Wait(0)) {
    const DWORD woken = WaitForMultipleObjects(std::size(hArray), hArray, FALSE, kMessageWait);
    if (woken == WAIT_FAILED) return end();
    if (woken != WAIT_OBJECT_0) continue;

    LINEMESSAGE lineMessage{};
    if (lineGetMessage(m_hLineApp, &lineMessage, 0) != 0) {
      TracelyTrace("lineGetMessage returned error\n");
      return end();
    }
    const ScopedLock lock(m_messagesLock);
    m_messages.push_back(lineMessage);
    // Posted, not sent: a handler may dial again or serve a whole call, and needs the messages that follow.
    PostMessageA(m_window, kLineMessageWaits, 0, 0);
  }
  return 0;
}

LRESULT CALLBACK CTapiApp::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kLineMessageWaits && message != kThreadHasEnded) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  auto& telephony = *reinterpret_cast<CTapiApp*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == kLineMessageWaits) {
    WithoutThrowing([&] { telephony.HandleWaitingMessages(); });
  } else {
    Traced("TapiThread", [&] { telephony.OnThreadEnded(); });
  }
  return 0;
}

std::optional<LINEMESSAGE> CTapiApp::TakeMessage() {
  const ScopedLock lock(m_messagesLock);
  if (m_messages.empty()) return {};
  const LINEMESSAGE message = m_messages.front();
  m_messages.pop_front();
  return message;
}

void CTapiApp::HandleWaitingMessages() {
  const ComPtr keepAlive(&m_pControl->Lifetime());
  ++m_nHandling;
  const ScopeExit leave([&] { --m_nHandling; });
  while (const auto message = TakeMessage()) {
    HandleMessage(*message);
    // Not under a handler, whose hang-up is meant for the call and would close a line that waits for the next.
    if (m_bIdle && m_nHandling == 1) Traced("TapiThread:Idle", [&] { ReleaseIdleCall(); });
  }
}

void CTapiApp::HandleMessage(const LINEMESSAGE& message) {
  if (message.dwMessageID == LINE_LINEDEVSTATE && message.dwParam1 == LINEDEVSTATE_RINGING) {
    Traced("TapiThread:Ringing", [&] { m_pControl->NotifyEvent(PW_EVENT_RING); });
  } else if (message.dwMessageID == LINE_REPLY) {
    Traced("TapiThread:LineReply", [&] { OnReply(message.dwParam1, message.dwParam2); });
  }
  TracelyTrace(TraceLineOf(message).c_str());
  if (message.dwMessageID == LINE_CALLSTATE) OnCallState(message.hDevice, message.dwParam1, message.dwParam2);
}

void CTapiApp::OnReply(LONG request, LONG result) {
  // The late failure of a request on a line that has been closed must not end the next call.
  if (std::erase(m_requests, request) == 0) return;
  // Once replied to, its number may come again with another request, which must not bring back this call.
  const bool isMakeCall = request == m_lMakeCallRequest;
  if (isMakeCall) m_lMakeCallRequest = 0;
  if (result >= 0) {
    if (isMakeCall) m_hCall = m_hPlacedCall;
    return;
  }
  if (m_nCallResult == CallResult::kDialling && result == static_cast<LONG>(LINEERR_CALLUNAVAIL)) {
    m_pszLastError = "No Dial tone";
  }
  m_nCallResult = CallResult::kEnded;
  GiveUpCallsPort();
  if (m_bDropped) {
    ReleaseCall();  // dropping it again would only fail again
  } else {
    EndCall();
  }
}

void CTapiApp::OnCallState(HCALL call, DWORD state, DWORD detail) {
  if (state == LINECALLSTATE_OFFERING) return OnOffering(call);
  // Nor must the last words of the call before.
  if (!m_hCall || call != m_hCall) return;
  switch (state) {
    case LINECALLSTATE_IDLE:
      return Traced("TapiThread:Idle", [&] { OnIdle(); });
    case LINECALLSTATE_BUSY:
      m_nCallResult = CallResult::kEnded;
      return;
    case LINECALLSTATE_CONNECTED:
      return Traced("TapiThread:Connected", [&] { OnConnected(); });
    case LINECALLSTATE_DISCONNECTED:
      return Traced("TapiThread:Disconnected", [&] { OnDisconnected(detail); });
    default:
      return;
  }
}

void CTapiApp::OnOffering(HCALL call) {
  if (!m_bAnswering || m_hCall) return;
  // A call that was offered before the line was opened anew is gone, and will not be reported idle.
  if (Remember(lineAnswer(call, nullptr, 0)) != static_cast<LONG>(LINEERR_INVALCALLHANDLE)) m_hCall = call;
}

// The state is complete before each event, in which the host may hang up or wait for the call to end.
void CTapiApp::OnConnected() {
  if (m_bDropped) return;
  const char* step = "Setting Dial Result";
  try {
    m_nCallResult = CallResult::kConnected;
    // A call is reported connected again when its mode changes.
    if (!m_bAnswering || m_pControl->IsTapiConnected()) return;
    step = "Start";
    const HANDLE port = GetCommHandle();
    step = "SetCommID";
    if (!m_pControl->OnTapiConnect(port)) {
      EndCall();
      return;
    }
    step = "Firing New Connection Event";
    m_pControl->NotifyEvent(PW_EVENT_NEW_CONNECTION);
    step = "Firing Carrier Changed event";
    m_pControl->NotifyEvent(PW_EVENT_CARRIER);
  } catch (...) {
    TraceException(step);
    throw;
  }
}

void CTapiApp::OnDisconnected(DWORD mode) {
  GiveUpCallsPort();
  EndCall();
  m_pszLastError = NameOf(mode, kDisconnectReasons, "Canceled");
  m_pControl->NotifyEvent(PW_EVENT_CARRIER);
}

void CTapiApp::OnIdle() {
  m_nCallResult = CallResult::kEnded;
  m_bDropped = m_bIdle = true;
  GiveUpCallsPort();
}

void CTapiApp::ReleaseIdleCall() {
  lineDeallocateCall(m_hCall);
  ReleaseCall();
  m_pControl->UpdateStatus();
}

// A dial would wait for ever, and a line that waits for calls would never answer one. A call that is connected stays
// until the host hangs up, since its port may still carry data.
void CTapiApp::OnThreadEnded() {
  if (m_nCallResult == CallResult::kDialling) {
    m_pszLastError = kTelephonyUnavailable;
    m_nCallResult = CallResult::kEnded;
  }
  if (!m_bAnswering) return;
  if (m_pControl->IsTapiConnected()) {
    m_bAnswering = false;  // or the end of the call would open the line again
  } else {
    StopAnswering();
  }
}
