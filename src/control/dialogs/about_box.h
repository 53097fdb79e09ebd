#pragma once

#include <windows.h>

// Returns when the box has been closed.
void ShowAboutBox();

// The version of the library's own file. Returns 0, with both words 0, when it has none.
int GetModuleVersion(DWORD* mostSignificant, DWORD* leastSignificant);
