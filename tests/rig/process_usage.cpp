#include "rig/process_usage.h"

#include <windows.h>

#include <tlhelp32.h>
#include <winternl.h>

#include <vector>

#include "platform/handle.h"

int CountThreads() {
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 thread{};
  thread.dwSize = sizeof thread;
  int count = 0;
  for (BOOL more = Thread32First(snapshot.Get(), &thread); more; more = Thread32Next(snapshot.Get(), &thread)) {
    count += thread.th32OwnerProcessID == GetCurrentProcessId();
  }
  return count;
}

namespace {

// Wine's GetProcessHandleCount always says 0. Handles are small multiples of four, and the lowest free one comes first.
template <typename Visit>
void ForEachHandle(Visit visit) {
  constexpr ULONG_PTR kLongestGap = 4 * 256;
  for (ULONG_PTR handle = 4, last = 0; handle - last < kLongestGap; handle += 4) {
    if (DWORD flags = 0; GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags)) {
      visit(reinterpret_cast<HANDLE>(handle));
      last = handle;
    }
  }
}

std::string TypeOf(HANDLE handle) {
  using Query = NTSTATUS(WINAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, void*, ULONG, ULONG*);
  static const auto query =
      reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll"), "NtQueryObject")));
  alignas(PUBLIC_OBJECT_TYPE_INFORMATION) char buffer[512];
  auto* type = reinterpret_cast<PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
  if (!query || query(handle, ObjectTypeInformation, buffer, sizeof buffer, nullptr) < 0) return "?";
  std::string name;
  for (USHORT i = 0; i < type->TypeName.Length / sizeof(WCHAR); ++i)
    name += static_cast<char>(type->TypeName.Buffer[i]);
  return name;
}

}  // namespace

int CountHandles() {
  int count = 0;
  ForEachHandle([&](HANDLE) { ++count; });
  return count;
}

std::map<std::string, int> CountHandlesByType() {
  std::map<std::string, int> counts;
  ForEachHandle([&](HANDLE handle) { ++counts[TypeOf(handle)]; });
  return counts;
}

size_t HeapBytesInUse() {
  std::vector<HANDLE> heaps(64);
  heaps.resize(std::min<size_t>(GetProcessHeaps(heaps.size(), heaps.data()), heaps.size()));
  size_t bytes = 0;
  for (const HANDLE heap : heaps) {
    HeapLock(heap);
    for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    HeapUnlock(heap);
  }
  return bytes;
}

// Wine's GetGuiResources always says 0. It takes an index into its table for a handle, though.
int CountGdiObjects() {
  int count = 0;
  for (UINT_PTR index = 1; index <= 0xFFFF; ++index) count += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
  return count;
}
