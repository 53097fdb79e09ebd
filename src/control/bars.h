// The toolbar above the terminal and the status bar below it. Each is destroyed with its parent.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "portwright_control.h"

inline constexpr int kStatusbarId = 1000;
inline constexpr int kToolbarId = 1001;
inline constexpr int kToolbarHeight = 23;

// Null when it cannot be made.
HWND CreateCommToolbar(HWND parent);
// The result of a WM_NOTIFY that comes from the toolbar or its tool tips.
std::optional<LRESULT> OnToolbarNotify(NMHDR& header);
std::optional<CommCommand> CommandOfButton(int id);

enum class Connection { kClosed, kDialling, kOpen };
void EnableButtonsFor(HWND toolbar, Connection connection);

// The toolbar alone remembers these. A command without a button reads as disabled.
CommandState GetButtonState(HWND toolbar, CommCommand command);
void SetButtonState(HWND toolbar, CommCommand command, CommandState state);

HWND CreateCommStatusbar(HWND parent);
void ShowStatus(HWND statusbar, const std::string& status, const std::string& portName);
