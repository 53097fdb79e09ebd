/*
 * Walks the import directory of the loaded module, finds a function's entry by name and swaps the
 * pointer in it. ImportHook keeps the old pointer and writes it back on destruction, so two hooks
 * on one entry have to go in reverse order.
 */
#include "rig/import_hook.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

template <class Type>
Type* At(HMODULE module, DWORD offset) {
  return reinterpret_cast<Type*>(reinterpret_cast<char*>(module) + offset);
}

struct Import {
  const char* library;
  const char* name;
  void** entry;
};

std::vector<Import> ImportsByName() {
  const HMODULE module = ModuleUnderTest();
  const auto* headers = At<IMAGE_NT_HEADERS>(module, At<IMAGE_DOS_HEADER>(module, 0)->e_lfanew);
  const DWORD table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  std::vector<Import> imports;
  for (const auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(module, table); library->Name; ++library) {
    void** entry = At<void*>(module, library->FirstThunk);
    // Two arrays run in step: one keeps the names, the other holds the addresses that calls go
    // through. Reading names as DWORDs fits 32-bit modules.
    for (const DWORD* named = At<DWORD>(module, library->OriginalFirstThunk); *named; ++named, ++entry) {
      // Imports by ordinal have no name to find. The WORD skipped is the hint in front of the
      // name.
      if (!IMAGE_SNAP_BY_ORDINAL(*named))
        imports.push_back({At<char>(module, library->Name), At<char>(module, *named + sizeof(WORD)), entry});
    }
  }
  return imports;
}

void** FindImport(const char* name) {
  for (const Import& import : ImportsByName()) {
    if (std::strcmp(import.name, name) == 0) return import.entry;
  }
  throw std::runtime_error(std::string("the library does not import ") + name);
}

void Replace(void** entry, void* function) {
  DWORD protection = 0;
  // The table's page may be read-only. The atomic exchange lets a thread calling meanwhile see
  // either the old pointer or the new one.
  VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
  InterlockedExchangePointer(entry, function);
  VirtualProtect(entry, sizeof *entry, protection, &protection);
}

}  // namespace

HMODULE ModuleUnderTest() {
  const HMODULE library = GetModuleHandleA("Portwright.ocx");
  return library ? library : GetModuleHandleA(nullptr);
}

std::vector<std::string> ImportsFrom(const char* library) {
  std::vector<std::string> names;
  for (const Import& import : ImportsByName()) {
    if (lstrcmpiA(import.library, library) == 0) names.emplace_back(import.name);
  }
  return names;
}

ImportHook::ImportHook(const char* name, void* replacement) : m_entry(FindImport(name)), m_original(*m_entry) {
  Replace(m_entry, replacement);
}

ImportHook::~ImportHook() {
  // A hook that was moved from has a null entry and restores nothing.
  if (m_entry) Replace(m_entry, m_original);
}
