// File transfer as the rest of the comm object sees it.
#pragma once

#include <windows.h>

#include "core/comm_record.h"

// The registered message with which a transfer thread reaches the window's thread.
UINT TransferMessage();
LRESULT OnTransferMessage(tagCOMCTL& comm, WPARAM code, LPARAM argument);

// For any thread. While a transfer runs, the received data is its own.
bool IsTransferRunning(const tagCOMCTL& comm);

// Stops a running transfer and waits until it has let go of the port.
void EndTransferThread(tagCOMCTL& comm);

// Starts a download when the byte completes a ZModem sender's greeting.
void AutoZModemCheck(tagCOMCTL& comm, char byte);
