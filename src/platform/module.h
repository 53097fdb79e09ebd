// Where the library, its host and Windows are.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

HINSTANCE LibraryInstance();

// Null means the host program.
std::string ModulePath(HMODULE module);
// Exact, even where the path does not fit the code page.
std::wstring WideModulePath(HMODULE module);

std::string InModuleFolder(HMODULE module, std::string_view name);
std::string InWindowsFolder(std::string_view name);
std::string InSystemFolder(std::string_view name);
