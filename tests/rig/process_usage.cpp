/*
 * Measures what the current process holds: threads from a system snapshot, handles and GDI objects
 * by probing possible values, and heap bytes by walking the heaps. The handle functions share
 * ForEachHandle; DescribeHandles adds a kind and a path to each handle, and HandlesSince compares
 * a fresh description with an earlier one. Other threads can open or close things during a count,
 * so two results compare well only when the process is quiet.
 */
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
    // The snapshot covers the threads of the whole system, so each one adds 1 only if this process
    // owns it.
    count += thread.th32OwnerProcessID == GetCurrentProcessId();
  }
  return count;
}

namespace {

// Wine's GetProcessHandleCount always says 0. Handles are small multiples of four, and the lowest free one comes first.
template <typename Visit>
void ForEachHandle(Visit visit) {
  constexpr ULONG_PTR kLongestGap = 4 * 256;
  // Gives up after 255 unused values in a row. If 64 is the last open handle, the loop tries 68 to
  // 1084 and stops at 1088.
  for (ULONG_PTR handle = 4, last = 0; handle - last < kLongestGap; handle += 4) {
    if (DWORD flags = 0; GetHandleInformation(reinterpret_cast<HANDLE>(handle), &flags)) {
      visit(reinterpret_cast<HANDLE>(handle));
      last = handle;
    }
  }
}

using QueryObject = NTSTATUS(WINAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, void*, ULONG, ULONG*);
using QueryKey = NTSTATUS(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

template <typename Function>
Function FromNtdll(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll"), name)));
}

std::string Narrow(const WCHAR* text, size_t length) {
  std::string narrow;
  for (size_t i = 0; i < length; ++i) narrow += static_cast<char>(text[i]);
  return narrow;
}

std::string TypeOf(HANDLE handle) {
  static const auto query = FromNtdll<QueryObject>("NtQueryObject");
  alignas(PUBLIC_OBJECT_TYPE_INFORMATION) char buffer[512];
  const auto* type = reinterpret_cast<const PUBLIC_OBJECT_TYPE_INFORMATION*>(buffer);
  if (!query || query(handle, ObjectTypeInformation, buffer, sizeof buffer, nullptr) < 0) return "?";
  // The name's text lies in the local buffer, so it is copied before returning. Length counts
  // bytes: 10 for "Event", which makes 5 characters.
  return Narrow(type->TypeName.Buffer, type->TypeName.Length / sizeof(WCHAR));
}

// The registry path of a key, or a file's path; nothing for other kinds.
std::string NameOf(HANDLE handle, const std::string& type) {
  if (type == "Key") {
    static const auto query = FromNtdll<QueryKey>("NtQueryKey");
    constexpr int kKeyNameInformation = 3;
    alignas(ULONG) char buffer[2048];
    ULONG length = 0;
    if (!query || query(handle, kKeyNameInformation, buffer, sizeof buffer - sizeof(WCHAR), &length) < 0) return "";
    // The buffer starts with the name's length in bytes, and the text follows without a
    // terminating zero.
    const ULONG bytes = *reinterpret_cast<const ULONG*>(buffer);
    return Narrow(reinterpret_cast<const WCHAR*>(buffer + sizeof(ULONG)), bytes / sizeof(WCHAR));
  }
  if (type == "File") {
    char path[MAX_PATH];
    const DWORD length = GetFinalPathNameByHandleA(handle, path, sizeof path, 0);
    // The length is 0 on failure and at least the buffer's size when the path does not fit; both
    // give an empty name.
    return length && length < sizeof path ? path : "";
  }
  return "";
}

}  // namespace

int CountHandles() {
  int count = 0;
  ForEachHandle([&](HANDLE) { ++count; });
  return count;
}

std::map<HANDLE, std::string> DescribeHandles() {
  std::map<HANDLE, std::string> handles;
  ForEachHandle([&](HANDLE handle) {
    const std::string type = TypeOf(handle);
    const std::string name = NameOf(handle, type);
    handles[handle] = name.empty() ? type : type + " " + name;
  });
  return handles;
}

std::string HandlesSince(const std::map<HANDLE, std::string>& before) {
  std::string added;
  for (const auto& [handle, description] : DescribeHandles()) {
    // Windows reuses handle values, so a known value with another description counts as new.
    if (const auto was = before.find(handle); was == before.end() || was->second != description) {
      added += "\n  " + description;
    }
  }
  return added;
}

size_t HeapBytesInUse() {
  std::vector<HANDLE> heaps(64);
  // The result is the number of heaps in the process, which may exceed the 64 slots; the minimum
  // keeps the vector from growing.
  heaps.resize(std::min<size_t>(GetProcessHeaps(heaps.size(), heaps.data()), heaps.size()));
  size_t bytes = 0;
  for (const HANDLE heap : heaps) {
    // Keeps other threads from allocating or freeing in this heap during the walk, which could
    // otherwise go astray.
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
  // An unused index has type 0, so each live object adds 1.
  for (UINT_PTR index = 1; index <= 0xFFFF; ++index) count += GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0;
  return count;
}
