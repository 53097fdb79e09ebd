#include <algorithm>

#include "core/lookup.h"
#include "platform/debug_report.h"
#include "platform/format.h"

namespace {

int FindTarget(const CommLookUpState& lookUp, std::string_view window) {
  const auto& targets = lookUp.targets;
  const auto found = std::ranges::find_if(targets, [&](const CLookUpItem& item) { return item.MatchesTailOf(window); });
  return found == targets.end() ? kNoMatch : static_cast<int>(found - targets.begin());
}

void EndLookUp(tagCOMCTL& comm, int index) {
  CommLookUpState& lookUp = comm.lookUp;
  const size_t targetLength = index == kNoMatch ? 0 : lookUp.targets[index].Length();
  // Taken out before the event: a handler that waits lets the pump feed the next lookup.
  const std::string text(lookUp.captured, 0, lookUp.captured.size() - std::min(targetLength, lookUp.captured.size()));
  lookUp.captured.clear();
  lookUp.lastEndTick = GetTickCount();
  lookUp.matchedIndex = index;
  if (comm.identity.owner) {
    comm.identity.owner->OnLookUpEnded(text);
  } else {
    ReportAssertion("Lt-lkup", 321, "comm.identity.owner");
  }
  lookUp.matchedIndex = kNoMatch;
  lookUp.lastEndTick = GetTickCount();
}

}  // namespace

void ResetLookUpState(CommLookUpState& lookUp) {
  lookUp.matchedIndex = kNoMatch;
  lookUp.lastEndTick = GetTickCount();
  size_t longest = 0;
  for (const CLookUpItem& item : lookUp.targets) longest = std::max(longest, item.Length());
  lookUp.window.assign(longest, '\0');
  std::string().swap(lookUp.captured);
  lookUp.LookUpInputLen = ResultOr(0U, [&] {
    lookUp.captured.reserve(lookUp.LookUpInputLen);
    return lookUp.LookUpInputLen;
  });
}

void ChangeLookUpTimeOut(CommLookUpState& lookUp, DWORD milliseconds) {
  lookUp.LookUpTimeOut = milliseconds;
  ResetLookUpState(lookUp);
}

bool HasLookUpTimedOut(const CommLookUpState& lookUp) {
  return lookUp.LookUpTimeOut != 0 && GetTickCount() - lookUp.lastEndTick > lookUp.LookUpTimeOut;
}

void FeedLookUp(tagCOMCTL& comm, char character) {
  CommLookUpState& lookUp = comm.lookUp;
  if (lookUp.window.empty()) return;
  // Without a new character the window may still end with the target that was found last.
  int index = kNoMatch;
  if (character != '\0') {
    lookUp.window.erase(0, 1).push_back(character);
    if (lookUp.captured.size() < lookUp.LookUpInputLen) lookUp.captured.push_back(character);
    index = FindTarget(lookUp, lookUp.window);
  }
  const bool isFull = lookUp.LookUpInputLen != 0 && lookUp.captured.size() >= lookUp.LookUpInputLen;
  if (index != kNoMatch || isFull || HasLookUpTimedOut(lookUp)) EndLookUp(comm, index);
}

void WINAPI AddLookUpString(tagCOMCTL* record, const char* text, char separator) {
  WithRecord(record, [&](tagCOMCTL& comm) { comm.lookUp.targets.emplace_back(TextOf(text), separator); });
}

void WINAPI ClearLookUpStrings(tagCOMCTL* record) {
  WithRecord(record, [](tagCOMCTL& comm) { comm.lookUp.targets.clear(); });
}

int WINAPI MatchLookUpString(tagCOMCTL* record, const char* end, int length) {
  if (!end || length < 0) return kNoMatch;
  return WithRecordOr(record, kNoMatch, [&](tagCOMCTL& comm) { return FindTarget(comm.lookUp, {end - length, end}); });
}

int WINAPI LookUpChar(tagCOMCTL* record, char character) {
  WithRecord(record, [&](tagCOMCTL& comm) { FeedLookUp(comm, character); });
  return 0;
}

void WINAPI SetLookUpText(HWND window, const char* targets, char separator) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    comm.lookUp.targets.clear();
    for (const std::string_view piece : Split(TextOf(targets), separator)) {
      comm.lookUp.targets.emplace_back(piece, separator);
    }
    ResetLookUpState(comm.lookUp);
  });
}

void WINAPI SetLookUpTimeOut(HWND window, int milliseconds) {
  WithRecord(window, [&](tagCOMCTL& comm) { ChangeLookUpTimeOut(comm.lookUp, milliseconds); });
}

void WINAPI SetLookUpInputLen(HWND window, int count) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    comm.lookUp.LookUpInputLen = count;
    ResetLookUpState(comm.lookUp);
  });
}
