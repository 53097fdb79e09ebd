// Tests change what the library sees of Windows by replacing entries in its import table, which leaves the file that
// ships as it is. The test's own calls of the same function still reach Windows.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Portwright.ocx, or the test program itself when that links the library's object files.
HMODULE ModuleUnderTest();

// The names of the functions that it takes from another library.
std::vector<std::string> ImportsFrom(const char* library);

class [[nodiscard]] ImportHook {
 public:
  // Throws when the library does not import the function.
  ImportHook(const char* name, void* replacement);
  ImportHook(ImportHook&& other) noexcept
      : m_entry(std::exchange(other.m_entry, nullptr)), m_original(other.m_original) {}
  ~ImportHook();

 private:
  void** m_entry;
  void* m_original;
};

// `replacement` runs on whichever thread the library calls from. It has to outlive those calls.
template <class Result, class... Arguments, class Replacement>
ImportHook HookImport(const char* name, Result(WINAPI*)(Arguments...), Replacement replacement) {
  static std::optional<Replacement> current;
  current.emplace(std::move(replacement));
  struct Thunk {
    static Result WINAPI Call(Arguments... arguments) { return (*current)(arguments...); }
  };
  return {name, reinterpret_cast<void*>(&Thunk::Call)};
}

// const auto hook = HOOK_IMPORT(GetTickCount, [] { return 0UL; });
#define HOOK_IMPORT(function, ...) HookImport(#function, &function, __VA_ARGS__)

// What a replacement calls to reach Windows even in a program that links the library's object files.
#define REAL_KERNEL_FUNCTION(function)   \
  reinterpret_cast<decltype(&function)>( \
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), #function)))
