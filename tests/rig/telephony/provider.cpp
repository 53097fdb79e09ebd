/*
 * Plays the exchange by keeping applications, lines and calls in maps by handle and turning each
 * event into a queued message. Reply and ChangeState find the application through the line, and
 * Queue stores the message and sets the event that leads the application to lineGetMessage. API
 * functions run under the lock that Queue takes again, so it has to allow re-entry by the same
 * thread.
 */
#include "rig/telephony/provider.h"

#include <algorithm>

Provider provider;

Exchange* GetExchange() { return &provider; }

int Provider::CountApplications() { return applications.size(); }

int Provider::CountLines() { return lines.size(); }

int Provider::CountCalls() { return calls.size(); }

bool Provider::IsListening(DWORD device) {
  return std::ranges::any_of(lines,
                             [&](const auto& line) { return line.second.device == device && line.second.takesCalls; });
}

void Provider::Ring(DWORD device) {
  for (const auto& [handle, line] : lines) {
    if (line.device != device || !(line.reportedStates & LINEDEVSTATE_RINGING)) continue;
    Queue(line.application, {{handle, LINE_LINEDEVSTATE, 0, LINEDEVSTATE_RINGING, 1, 1}});
  }
}

// Handles grow, so the line opened first gets the call. LINE_APPNEWCALL goes before the state, to
// make the handle known.
void Provider::Offer(DWORD device) {
  for (const auto& [handle, line] : lines) {
    if (line.device != device || !line.takesCalls) continue;
    const HCALL call = NewCall(handle);
    Queue(line.application, {{handle, LINE_APPNEWCALL, 0, 0, call, LINECALLPRIVILEGE_OWNER}});
    return ChangeState(call, {LINECALLSTATE_OFFERING});
  }
}

void Provider::Report(CallState state) {
  if (calls.contains(m_newestCall)) return ChangeState(m_newestCall, state);
  // The line may be gone, so the application comes from what NewCall remembered.
  Queue(m_newestCallsApplication, {{m_newestCall, LINE_CALLSTATE, 0, state.state, state.detail, 0}});
}

void Provider::Post(const LINEMESSAGE& message) {
  for (const auto& application : applications) Queue(application.first, {message});
}

void Provider::BreakDown() {
  const ScopedLock locked(lock);
  for (auto& [handle, application] : applications) {
    application.isBroken = true;
    // Wakes an application with an empty queue, so that it asks and meets the failure.
    application.event.Set();
  }
}

void Provider::Reset() {
  const ScopedLock locked(lock);
  // Assigns the Exchange part alone: m_lastNumber runs on, so handles from before stay stale.
  static_cast<Exchange&>(*this) = Provider();
  applications.clear();
  lines.clear();
  calls.clear();
  m_freeRequests.clear();
}

DWORD Provider::NewRequest() {
  if (m_freeRequests.empty()) return NewNumber();
  const DWORD request = m_freeRequests.front();
  m_freeRequests.pop_front();
  return request;
}

void Provider::FreeRequest(DWORD request) {
  if (reusesRequests) m_freeRequests.push_back(request);
}

HCALL Provider::NewCall(HLINE line) {
  m_newestCall = NewNumber();
  m_newestCallsApplication = lines.at(line).application;
  calls.emplace(m_newestCall, Call{line});
  return m_newestCall;
}

void Provider::Queue(HLINEAPP application, const QueuedMessage& message) {
  const ScopedLock locked(lock);
  applications.at(application).messages.push_back(message);
  applications.at(application).event.Set();
}

// Numbers start at 0x10001 and so are positive as LONG, while LINEERR values are negative.
LONG Provider::Reply(HLINE line, DWORD result, HCALL* callOut, HCALL call) {
  const DWORD request = NewRequest();
  Queue(lines.at(line).application, {{0, LINE_REPLY, 0, request, result, 0}, callOut, call});
  return request;
}

void Provider::ChangeState(HCALL call, CallState state) {
  calls.at(call).state = state.state;
  Queue(lines.at(calls.at(call).line).application, {{call, LINE_CALLSTATE, 0, state.state, state.detail, 0}});
}

void Provider::CloseLine(HLINE line) {
  // The line is erased last, since its requests are read here.
  for (const DWORD request : lines.at(line).unrepliedRequests) FreeRequest(request);
  std::erase_if(calls, [&](const auto& call) { return call.second.line == line; });
  lines.erase(line);
}
