#include "core/comm_record.h"

#include <algorithm>
#include <map>

#include "platform/sync.h"

namespace {

constexpr int kRecordSlot = 0;

struct LiveRecords {
  CriticalSection lock;
  std::map<HWND, CommRef> byWindow;
};

// Never destroyed: objects that a host leaves behind must not wait for their threads while the process is ending.
LiveRecords& Live() {
  static auto* const live = new LiveRecords;
  return *live;
}

}  // namespace

CommRef AttachRecord(HWND window) {
  auto comm = std::make_shared<tagCOMCTL>();
  comm->identity.window = window;
  SetWindowLongPtrA(window, kRecordSlot, reinterpret_cast<LONG_PTR>(comm.get()));
  const ScopedLock lock(Live().lock);
  Live().byWindow[window] = comm;
  return comm;
}

void DetachRecord(tagCOMCTL& comm) {
  comm.life = tagCOMCTL::Life::kDestroyed;
  SetWindowLongPtrA(comm.Window(), kRecordSlot, 0);
  const ScopedLock lock(Live().lock);
  Live().byWindow.erase(comm.Window());
}

CommRef FindRecord(HWND window) {
  // The slot alone would make a pointer of any other window's extra bytes. The list alone would outlive a window that
  // ended with its thread, which happens without a WM_DESTROY.
  const LONG_PTR slot = GetWindowLongPtrA(window, kRecordSlot);
  const ScopedLock lock(Live().lock);
  const auto found = Live().byWindow.find(window);
  if (found == Live().byWindow.end() || reinterpret_cast<LONG_PTR>(found->second.get()) != slot) return nullptr;
  return found->second;
}

CommRef FindRecord(const tagCOMCTL* address) {
  const ScopedLock lock(Live().lock);
  const auto& records = Live().byWindow;
  const auto found = std::ranges::find_if(records, [&](const auto& entry) { return entry.second.get() == address; });
  return found == records.end() ? nullptr : found->second;
}
