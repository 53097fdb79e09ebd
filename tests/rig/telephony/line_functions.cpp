// Applications, lines and calls.
#include <algorithm>

#include "rig/telephony/provider.h"

namespace {

// Closing a line gives up its calls, so the application cannot know of one that it has not yet heard of.
Call& FindOfferedCall(HCALL call) {
  // Gives the same error as FindCall but records no complaint, as FailUnless stands for what can
  // happen to any application.
  FailUnless(provider.calls.contains(call), LINEERR_INVALCALLHANDLE);
  return provider.calls.at(call);
}

// Looks at the calls on every line of the device, whichever application opened it. An idle call no
// longer blocks the device, even before lineDeallocateCall. lines.at finds each call's line
// because CloseLine erases the calls along with it.
bool IsInUse(DWORD device) {
  return std::ranges::any_of(provider.calls, [&](const auto& call) {
    return provider.lines.at(call.second.line).device == device && call.second.state != LINECALLSTATE_IDLE;
  });
}

// Takes the lock itself, as lineMakeCall asks after Serve has released it.
bool AreMessagesWaiting() {
  const ScopedLock lock(provider.lock);
  return std::ranges::any_of(provider.applications,
                             [](const auto& application) { return !application.second.messages.empty(); });
}

// A dial that fails here still returns a positive request number, and the error follows in the
// LINE_REPLY. Without a dialReply the number is kept with the line, so that CloseLine can free it.
LONG PlaceCall(HLINE line, HCALL* callOut) {
  if (!provider.dialReply) return FindLine(line).unrepliedRequests.emplace_back(provider.NewRequest());
  if (*provider.dialReply != 0) return provider.Reply(line, *provider.dialReply);
  if (IsInUse(FindLine(line).device)) return provider.Reply(line, LINEERR_CALLUNAVAIL);
  const HCALL call = provider.NewCall(line);
  // The reply goes before the states, because fetching it is what writes the handle to callOut.
  // With the default dialStates five messages are queued, and the call is already CONNECTED here
  // when the application reads DIALTONE.
  const LONG request = provider.Reply(line, 0, callOut, call);
  for (const CallState state : provider.dialStates) provider.ChangeState(call, state);
  return request;
}

HANDLE OpenCallsPort() {
  // A portName of COM12 becomes \\.\COM12, the form that Windows needs above COM9.
  const HANDLE port = CreateFileA(("\\\\.\\" + provider.portName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  FailUnless(IsHandle(port), LINEERR_OPERATIONFAILED);
  return port;
}

Answer<VARSTRING> PortAnswer(HANDLE port, const std::string& deviceName) {
  Answer<VARSTRING> answer;
  answer.head.dwStringFormat = STRINGFORMAT_BINARY;
  // The handle's raw bytes come first, then the name. With a 4-byte HANDLE, "Desk Modem 56K" makes
  // 4 + 14 bytes and AddText's zero, so dwStringSize is 19.
  const std::string bytes = std::string(reinterpret_cast<const char*>(&port), sizeof(HANDLE)) + deviceName;
  answer.AddText(bytes, answer.head.dwStringOffset, answer.head.dwStringSize);
  return answer;
}

}  // namespace

LONG WINAPI lineInitializeExA(HLINEAPP* application, HINSTANCE, LINECALLBACK, LPCSTR name, DWORD* deviceCount,
                              DWORD* version, LINEINITIALIZEEXPARAMS* parameters) {
  return Serve("lineInitializeEx", [&] {
    Require(application && deviceCount && version && parameters, LINEERR_INVALPOINTER);
    Require(name && *name, LINEERR_INVALAPPNAME);
    Require(parameters->dwTotalSize >= sizeof *parameters, LINEERR_STRUCTURETOOSMALL);
    Require(parameters->dwOptions == LINEINITIALIZEEXOPTION_USEEVENT, LINEERR_INVALPARAM);
    *application = provider.NewNumber();
    *deviceCount = provider.devices.size();
    *version = kHighestVersion;
    parameters->dwNeededSize = parameters->dwUsedSize = sizeof *parameters;
    // The event exists even when it is not handed out, so Queue can set it either way.
    const HANDLE event = provider.applications[*application].event.Get();
    parameters->Handles.hEvent = provider.givesEvent ? event : nullptr;
    return 0;
  });
}

// Real TAPI closes what is left open. Here it stays, for the test to find.
LONG WINAPI lineShutdown(HLINEAPP application) {
  return Serve("lineShutdown", [&] {
    FindApplication(application);
    provider.applications.erase(application);
    return 0;
  });
}

// Waiting is not supported: a message is asked for only when the event says that one waits.
LONG WINAPI lineGetMessage(HLINEAPP handle, LINEMESSAGE* message, DWORD timeOut) {
  return Serve("lineGetMessage", [&] {
    Application& application = FindApplication(handle);
    Require(message, LINEERR_INVALPOINTER);
    FailUnless(timeOut == 0 && !application.isBroken && !application.messages.empty(), LINEERR_OPERATIONFAILED);
    const QueuedMessage next = application.messages.front();
    application.messages.pop_front();
    // The event stays set until the last message is taken. Serve's lock keeps Queue from adding
    // one between the check and the reset, which would leave a message without a signal.
    if (application.messages.empty()) application.event.Reset();
    if (next.callOut) *next.callOut = next.call;
    // A request's number may be used again only once its reply has been taken out of the queue.
    if (next.message.dwMessageID == LINE_REPLY) provider.FreeRequest(next.message.dwParam1);
    *message = next.message;
    return 0;
  });
}

LONG WINAPI lineOpenA(HLINEAPP application, DWORD device, HLINE* line, DWORD version, DWORD extension, DWORD_PTR,
                      DWORD privileges, DWORD mediaModes, LINECALLPARAMS* const) {
  return Serve("lineOpen", [&] {
    FindApplication(application);
    RequireVersion(version);
    Require(extension == 0, LINEERR_INCOMPATIBLEEXTVERSION);
    const bool takesCalls = privileges == LINECALLPRIVILEGE_OWNER;
    Require(takesCalls || privileges == LINECALLPRIVILEGE_NONE, LINEERR_INVALPRIVSELECT);
    // The media mode matters only to an owner: the voice line fails for DATAMODEM as OWNER but
    // opens with NONE. The device is looked up first, so a bad number is refused in both cases.
    FailUnless((FindDevice(device).mediaModes & mediaModes) || !takesCalls, LINEERR_INVALMEDIAMODE);
    *line = provider.NewNumber();
    // An owner that asks for voice alone gets its line, but Offer passes over it.
    provider.lines.emplace(*line, Line{application, device, takesCalls && (mediaModes & LINEMEDIAMODE_DATAMODEM)});
    return 0;
  });
}

LONG WINAPI lineClose(HLINE line) {
  return Serve("lineClose", [&] {
    // Refuses a stale handle before CloseLine, whose lines.at would throw what Serve does not
    // catch.
    FindLine(line);
    provider.CloseLine(line);
    return 0;
  });
}

LONG WINAPI lineSetStatusMessages(HLINE line, DWORD lineStates, DWORD) {
  return Serve("lineSetStatusMessages", [&] {
    // Replaces the earlier mask. It starts at 0, so Ring tells a line nothing until this has been
    // called.
    FindLine(line).reportedStates = lineStates;
    return 0;
  });
}

LONG WINAPI lineSetNumRings(HLINE line, DWORD address, DWORD rings) {
  return Serve("lineSetNumRings", [&] {
    FindLine(line);
    Require(address == 0, LINEERR_INVALADDRESSID);
    // Kept for the test to read; Ring and Offer do not go by it.
    provider.ringsBeforeAnswer = rings;
    return 0;
  });
}

LONG WINAPI lineMakeCallA(HLINE line, HCALL* call, LPCSTR number, DWORD, LINECALLPARAMS* const parameters) {
  // The result is held so that the wait for isHasty runs without the lock, which lineGetMessage
  // needs. Another thread has to fetch the messages, or the wait does not end.
  const LONG request = Serve("lineMakeCall", [&] {
    const DWORD device = FindLine(line).device;
    Require(call && number && parameters, LINEERR_INVALPOINTER);
    Require(parameters->dwTotalSize >= sizeof *parameters, LINEERR_STRUCTURETOOSMALL);
    // A canonical number has to go through lineTranslateAddress first, whose result starts with T.
    Require(number[0] != '+', LINEERR_INVALADDRESS);
    FailUnless(FindDevice(device).mediaModes & parameters->dwMediaMode, LINEERR_INVALMEDIAMODE);
    // Recorded before the outcome is known, so a dial that fails in its reply, or never gets one,
    // is listed too.
    provider.dialled.push_back({device, number, *parameters});
    return PlaceCall(line, call);
  });
  while (provider.isHasty && AreMessagesWaiting()) Sleep(1);
  return request;
}

LONG WINAPI lineAnswer(HCALL handle, LPCSTR, DWORD) {
  return Serve("lineAnswer", [&] {
    const Call& call = FindOfferedCall(handle);
    FailUnless(call.state == LINECALLSTATE_OFFERING, LINEERR_INVALCALLSTATE);
    const LONG request = provider.Reply(call.line, 0);
    provider.ChangeState(handle, {LINECALLSTATE_ACCEPTED});
    provider.ChangeState(handle, {LINECALLSTATE_CONNECTED});
    return request;
  });
}

LONG WINAPI lineDrop(HCALL handle, LPCSTR, DWORD) {
  return Serve("lineDrop", [&] {
    const Call& call = FindCall(handle);
    FailUnless(call.state != LINECALLSTATE_IDLE, LINEERR_INVALCALLSTATE);
    const LONG request = provider.Reply(call.line, provider.dropReply);
    // A drop that fails leaves the call in its state, so lineDeallocateCall still refuses it.
    if (provider.dropReply == 0) provider.ChangeState(handle, {LINECALLSTATE_IDLE});
    return request;
  });
}

LONG WINAPI lineDeallocateCall(HCALL call) {
  return Serve("lineDeallocateCall", [&] {
    Require(FindCall(call).state == LINECALLSTATE_IDLE, LINEERR_INVALCALLSTATE);
    provider.calls.erase(call);
    return 0;
  });
}

LONG WINAPI lineGetIDA(HLINE, DWORD, HCALL handle, DWORD select, VARSTRING* id, LPCSTR deviceClass) {
  return Serve("lineGetID", [&] {
    Require(select == LINECALLSELECT_CALL, LINEERR_INVALCALLSELECT);
    Require(lstrcmpiA(deviceClass, "comm/datamodem") == 0, LINEERR_INVALDEVICECLASS);
    const Call& call = FindCall(handle);
    FailUnless(call.state == LINECALLSTATE_CONNECTED, LINEERR_INVALCALLSTATE);
    // The answer is first built with a null handle to learn its size, so a caller with too little
    // room causes no port to be opened.
    const std::string& name = FindDevice(FindLine(call.line).device).name;
    // Each complete answer holds a new handle, which the application has to close.
    return PortAnswer(PortAnswer(nullptr, name).Fits(id) ? OpenCallsPort() : nullptr, name).CopyTo(id);
  });
}
