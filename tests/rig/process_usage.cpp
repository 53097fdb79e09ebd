#include "rig/process_usage.h"

#include <windows.h>

#include <tlhelp32.h>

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

// Wine's GetProcessHandleCount always says 0. Handles are small multiples of four, and the lowest free one comes first.
int CountHandles() {
  constexpr ULONG_PTR kLongestGap = 4 * 256;
  int count = 0;
  for (ULONG_PTR handle = 4, last = 0; handle - last < kLongestGap; handle += 4) {
    if (DWORD flags = 0; GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags)) {
      ++count;
      last = handle;
    }
  }
  return count;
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
