// File transfer as the rest of the comm object sees it.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "core/comm_record.h"
#include "transfer/runtime/transfer_callback.h"

// The comm object as a transfer sees it. It keeps the record.
std::shared_ptr<TransferOwner> AsTransferOwner(tagCOMCTL& comm);

// Nothing unless it is one of the messages with which a transfer reaches the window's thread.
std::optional<LRESULT> OnTransferMessage(tagCOMCTL& comm, UINT message, WPARAM wParam, LPARAM lParam);

// For any thread. While a transfer runs, the received data is its own.
inline bool IsTransferRunning(const tagCOMCTL& comm) { return comm.transfer.direction != kNoTransfer; }

// Fails a running transfer and waits until it has let go of the port.
void EndTransferThread(tagCOMCTL& comm);

// Starts a download when the byte completes a ZModem sender's greeting.
void AutoZModemCheck(tagCOMCTL& comm, char byte);
// The length of the data up to the byte that would start that download, or all of it. Changes nothing.
size_t FindZModemTriggerEnd(const tagCOMCTL& comm, std::string_view data);

// The engine's last status text.
std::string GetXferMessage(HWND window);
