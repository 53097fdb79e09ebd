#include "core/terminal_link.h"

void CreateTerminal(tagCOMCTL&, const CREATESTRUCTA&) {}

void CloseTerminal(tagCOMCTL&) {}

std::optional<LRESULT> OnTerminalMessage(tagCOMCTL&, UINT, WPARAM, LPARAM) { return {}; }

void TerminalWrite(tagCOMCTL&, std::string_view) {}
