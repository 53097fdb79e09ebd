// Starting and ending a comm object's transfer.
#pragma once

#include <optional>
#include <string_view>

#include "transfer/runtime/transfer_state.h"

// Upload and Download: adds the name to the queue and, unless one runs in that direction, starts a transfer. A protocol
// that is given here is the one that the far side has asked for, and takes the place of the object's own.
bool RequestTransfer(TransferOwner& owner, TransferDirection direction, std::string_view name,
                     std::optional<int> protocol = {});

// Starts the thread for whatever direction and queue there are. False when one runs, or none can be started.
bool BeginTransfer(TransferOwner& owner, std::optional<int> protocol = {});

// Fails a running transfer and takes the port away from it. The host's event follows from the message loop.
void CutOffTransfer(TransferOwner& owner);

// Under the lock. Returns the run that has ended, to be let go of outside the lock.
std::shared_ptr<TransferRun> RecordEndOfTransfer(CommTransferState& state, int status);

// Under the lock.
void StoreDestination(CommTransferState& state, std::string_view name);
