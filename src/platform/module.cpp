#include "platform/module.h"

// The linker puts this at the start of the file's image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

std::string InFolder(UINT(WINAPI* getFolder)(char*, UINT), std::string_view name) {
  char folder[MAX_PATH] = "";
  getFolder(folder, MAX_PATH);
  return std::string(folder).append("\\").append(name);
}

template <class Character>
std::basic_string<Character> PathOf(HMODULE module, DWORD(WINAPI* getPath)(HMODULE, Character*, DWORD)) {
  for (std::basic_string<Character> path(MAX_PATH, Character());; path.resize(path.size() * 2)) {
    const DWORD length = getPath(module, path.data(), path.size());
    if (length < path.size() - 1) return path.substr(0, length);
  }
}

}  // namespace

HINSTANCE LibraryInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

std::string ModulePath(HMODULE module) { return PathOf(module, GetModuleFileNameA); }

std::wstring WideModulePath(HMODULE module) { return PathOf(module, GetModuleFileNameW); }

std::string InModuleFolder(HMODULE module, std::string_view name) {
  const std::string path = ModulePath(module);
  return path.substr(0, path.rfind('\\') + 1).append(name);
}

std::string InWindowsFolder(std::string_view name) { return InFolder(GetWindowsDirectoryA, name); }

std::string InSystemFolder(std::string_view name) { return InFolder(GetSystemDirectoryA, name); }
