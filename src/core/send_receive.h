// The paths between the port and the terminal. The host's handlers may run inside each.
#pragma once

#include <span>
#include <string_view>

#include "core/comm_record.h"

// False when the port is closed or the queue has no room for all of the data.
bool SendToPort(tagCOMCTL& comm, std::string_view data);
// The same, followed by the local echo.
bool TerminalSend(tagCOMCTL& comm, std::string_view data);
// What the host's Output does: the local echo, and then the queue.
bool EchoAndQueue(tagCOMCTL& comm, std::string_view data);

// Shows received data on the terminal and sends it back, as far as the host has asked for either.
void EchoInput(tagCOMCTL& comm, std::string_view data);

int ReadAvailable(tagCOMCTL& comm, std::span<char> buffer);
// Moves what has arrived to the echoes, the automatic lookup and the ZModem detector.
void ReceivePump(tagCOMCTL& comm);
