// The terminal as the rest of the comm object sees it.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

#include "core/comm_record.h"

void CreateTerminal(tagCOMCTL& comm, const CREATESTRUCTA& creation);
// Completes and closes the capture file.
void CloseTerminal(tagCOMCTL& comm);

// Nothing for a message that the default window procedure should have.
std::optional<LRESULT> OnTerminalMessage(tagCOMCTL& comm, UINT message, WPARAM wParam, LPARAM lParam);

// The one way by which bytes reach the terminal. A host's handler may run inside it.
void TerminalWrite(tagCOMCTL& comm, std::string_view bytes);
