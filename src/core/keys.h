// Typed keys on their way to the port: the comm window's handlers of WM_KEYDOWN and WM_CHAR, which the control calls
// too. The host's handlers may run inside them.
#pragma once

#include <windows.h>

LRESULT OnCommKeyDown(HWND window, UINT message, WPARAM key, LPARAM keyData);
LRESULT OnCommChar(HWND window, UINT message, WPARAM character, LPARAM keyData);
