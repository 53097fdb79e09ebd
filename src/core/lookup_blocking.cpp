#include <algorithm>

#include "core/lookup.h"
#include "core/port_io.h"
#include "core/send_receive.h"
#include "core/trace.h"
#include "core/yield.h"
#include "platform/deadline.h"
#include "platform/text.h"

namespace {

constexpr size_t kMostTargets = 49;

std::vector<std::string_view> TargetsOf(const char* list) {
  std::vector<std::string_view> targets;
  for (; list && *list && targets.size() < kMostTargets; list += targets.back().size() + 1) targets.emplace_back(list);
  return targets;
}

class TargetMatcher {
 public:
  explicit TargetMatcher(std::span<const std::string_view> targets) {
    for (const std::string_view target : targets) {
      m_targets.push_back(ToUpper(target));
      m_window.resize(std::max(m_window.size(), target.size()));
    }
  }

  // The index of the first target that this character completes.
  int Feed(char character) {
    m_window.erase(0, 1).push_back(character);
    // Folded as a whole, like the target: by itself, the second byte of a double-byte character can pass for a letter.
    const auto found = std::ranges::find_if(m_targets, [&](const std::string& target) {
      return ToUpper(std::string_view(m_window).substr(m_window.size() - target.size())) == target;
    });
    return found == m_targets.end() ? kNoMatch : static_cast<int>(found - m_targets.begin());
  }

 private:
  std::vector<std::string> m_targets;
  std::string m_window;
};

}  // namespace

int ReadUntilLookUp(tagCOMCTL& comm, std::span<const std::string_view> targets, std::span<char> buffer) {
  size_t stored = 0;
  const ScopeExit terminate([&] {
    if (!buffer.empty()) buffer[stored] = '\0';
  });
  if (comm.events.busyCount != 0 || targets.empty()) return kNoMatch;

  TargetMatcher matcher(targets);
  const Deadline deadline(comm.lookUp.LookUpTimeOut);
  while (MayWait(comm) && !comm.modem.hangUpRequested && (buffer.empty() || stored + 1 < buffer.size())) {
    if (const std::optional<char> character = ReadCommChar(comm)) {
      EchoInput(comm, {&*character, 1});
      if (!buffer.empty()) buffer[stored++] = *character;
      if (const int index = matcher.Feed(*character); index != kNoMatch) return index;
    } else if (!CommYield(comm)) {
      break;
    }
    if (deadline.HasPassed()) {
      TraceTransfer(comm, "LookUpTimerExpired");
      break;
    }
  }
  return kNoMatch;
}

int WINAPI InputUntilLookUp(HWND window, const char* targets, char* buffer, int most) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    const size_t size = buffer ? static_cast<size_t>(std::max(most, 1)) + 1 : 0;
    return ResultOr(kNoMatch, [&] { return ReadUntilLookUp(comm, TargetsOf(targets), {buffer, size}); });
  });
}

int WINAPI DiscardUntilLookUp(HWND window, const char* targets) {
  return InputUntilLookUp(window, targets, nullptr, 0);
}
