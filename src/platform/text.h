// Text that needs the system: code pages, letter case and error messages.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/format.h"

// Embedded zeros are kept, and nothing is cut.
std::string ToAnsi(std::wstring_view text, UINT codePage = CP_ACP);
std::wstring ToWide(std::string_view text, UINT codePage = CP_ACP);

// By the rules of the system's language.
std::string ToUpper(std::string_view text);

// Empty when the system has no text for the code.
std::string SystemMessage(DWORD error);
