// What the stand-in's functions share.
#pragma once

#include <deque>
#include <map>
#include <string_view>

#include "platform/sync.h"
#include "rig/telephony/exchange.h"

inline constexpr DWORD kHighestVersion = 0x00030001;

struct QueuedMessage {
  LINEMESSAGE message;
  HCALL* callOut = nullptr;  // a dial's call handle is written only as its reply is fetched
  HCALL call = 0;
};

struct Application {
  KernelEvent event;
  std::deque<QueuedMessage> messages;
  bool isBroken = false;
};

struct Line {
  HLINEAPP application;
  DWORD device;
  bool takesCalls;
  DWORD reportedStates = 0;
  std::vector<DWORD> unrepliedRequests{};
};

struct Call {
  HLINE line;
  DWORD state = LINECALLSTATE_UNKNOWN;
};

class Provider final : public Exchange {
 public:
  int CountApplications() override;
  int CountLines() override;
  int CountCalls() override;
  bool IsListening(DWORD device) override;
  void Ring(DWORD device) override;
  void Offer(DWORD device) override;
  void Report(CallState state) override;
  void Post(const LINEMESSAGE& message) override;
  void BreakDown() override;
  void Reset() override;

  // Handles are never used twice, so a stale one is always noticed; nor are request numbers, unless the test asks.
  DWORD NewNumber() { return ++m_lastNumber; }
  DWORD NewRequest();
  void FreeRequest(DWORD request);
  HCALL NewCall(HLINE line);
  void Queue(HLINEAPP application, const QueuedMessage& message);
  LONG Reply(HLINE line, DWORD result, HCALL* callOut = nullptr, HCALL call = 0);
  void ChangeState(HCALL call, CallState state);
  void CloseLine(HLINE line);

  CriticalSection lock;
  std::map<HLINEAPP, Application> applications;
  std::map<HLINE, Line> lines;
  std::map<HCALL, Call> calls;

 private:
  DWORD m_lastNumber = 0x10000;
  std::deque<DWORD> m_freeRequests;
  HCALL m_newestCall = 0;
  HLINEAPP m_newestCallsApplication = 0;
};

extern Provider provider;

// Thrown inside an API function to end it with an error.
struct Refusal {
  DWORD error;
  bool breaksRules;
};

// For what no correct application does.
inline void Require(bool condition, DWORD error) {
  if (!condition) throw Refusal{error, true};
}

// For what can happen to any application.
inline void FailUnless(bool condition, DWORD error) {
  if (!condition) throw Refusal{error, false};
}

template <class Object>
Object& Find(std::map<DWORD, Object>& objects, DWORD handle, DWORD error) {
  Require(objects.contains(handle), error);
  return objects.at(handle);
}

inline Application& FindApplication(HLINEAPP handle) {
  return Find(provider.applications, handle, LINEERR_INVALAPPHANDLE);
}
inline Line& FindLine(HLINE handle) { return Find(provider.lines, handle, LINEERR_INVALLINEHANDLE); }
inline Call& FindCall(HCALL handle) { return Find(provider.calls, handle, LINEERR_INVALCALLHANDLE); }

inline LineDevice& FindDevice(DWORD device) {
  Require(device < provider.devices.size(), LINEERR_BADDEVICEID);
  return provider.devices[device];
}

inline void RequireVersion(DWORD version, DWORD highest = TAPI_CURRENT_VERSION) {
  Require(version >= 0x00010004 && version <= highest, LINEERR_INCOMPATIBLEAPIVERSION);
}

// The body of an API function, which the test may have told to fail.
template <class Body>
LONG Serve(const std::string& name, Body&& body) {
  const ScopedLock lock(provider.lock);
  if (const auto error = provider.errors.find(name); error != provider.errors.end()) return error->second;
  try {
    return body();
  } catch (const Refusal& refusal) {
    if (refusal.breaksRules) provider.complaints.push_back(name + ": error " + std::to_string(refusal.error & 0xFF));
    return refusal.error;
  }
}

// Makes a variable-size structure. A caller with too little room gets success, the needed size and nothing to use.
template <class Head>
class Answer {
 public:
  Head head{};

  void Add(std::string_view bytes, DWORD& offset, DWORD& size) {
    offset = sizeof(Head) + m_tail.size();
    size = bytes.size();
    m_tail.append(bytes).append(-bytes.size() % sizeof(DWORD), '\0');
  }

  void AddText(const std::string& text, DWORD& offset, DWORD& size) {
    Add({text.c_str(), text.size() + 1}, offset, size);
  }

  template <class Entry>
  void AddList(const std::vector<Entry>& entries, DWORD& offset, DWORD& size) {
    Add({reinterpret_cast<const char*>(entries.data()), entries.size() * sizeof(Entry)}, offset, size);
  }

  bool Fits(const Head* out) const { return out->dwTotalSize >= sizeof(Head) + m_tail.size(); }

  LONG CopyTo(Head* out) const {
    Require(out, LINEERR_INVALPOINTER);
    const DWORD total = out->dwTotalSize;
    Require(total >= sizeof(Head), LINEERR_STRUCTURETOOSMALL);
    const bool fits = Fits(out);
    *out = fits ? head : Head{};
    out->dwTotalSize = total;
    out->dwNeededSize = sizeof(Head) + m_tail.size();
    out->dwUsedSize = fits ? out->dwNeededSize : sizeof(Head);
    if (fits) m_tail.copy(reinterpret_cast<char*>(out + 1), m_tail.size());
    return 0;
  }

 private:
  std::string m_tail;
};
