#include "rig/import_hook.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

template <class Type>
Type* At(DWORD offset) {
  return reinterpret_cast<Type*>(reinterpret_cast<char*>(ModuleUnderTest()) + offset);
}

void** FindImport(const char* name) {
  const auto* headers = At<IMAGE_NT_HEADERS>(At<IMAGE_DOS_HEADER>(0)->e_lfanew);
  const DWORD imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (const auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(imports); library->Name; ++library) {
    void** entry = At<void*>(library->FirstThunk);
    for (const DWORD* named = At<DWORD>(library->OriginalFirstThunk); *named; ++named, ++entry) {
      if (!IMAGE_SNAP_BY_ORDINAL(*named) && std::strcmp(At<char>(*named + sizeof(WORD)), name) == 0) return entry;
    }
  }
  throw std::runtime_error(std::string("the library does not import ") + name);
}

void Replace(void** entry, void* function) {
  DWORD protection = 0;
  VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection);
  InterlockedExchangePointer(entry, function);
  VirtualProtect(entry, sizeof *entry, protection, &protection);
}

}  // namespace

HMODULE ModuleUnderTest() {
  const HMODULE library = GetModuleHandleA("Portwright.ocx");
  return library ? library : GetModuleHandleA(nullptr);
}

ImportHook::ImportHook(const char* name, void* replacement) : m_entry(FindImport(name)), m_original(*m_entry) {
  Replace(m_entry, replacement);
}

ImportHook::~ImportHook() {
  if (m_entry) Replace(m_entry, m_original);
}
