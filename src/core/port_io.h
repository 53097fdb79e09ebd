// The port's primitives, for the window's thread and the transfer thread. On a closed port they find nothing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/comm_record.h"

struct QueueCounts {
  int in;   // in the driver, and given back by a transfer
  int out;  // in the output queue and the driver
};

// Raises an event for each of the port's error flags, as every read does.
QueueCounts GetCommQueueCounts(tagCOMCTL& comm);

// Reads what has arrived, up to the buffer's size, and returns the count.
int ReadCommPort(tagCOMCTL& comm, std::span<char> buffer);
std::optional<char> ReadCommChar(tagCOMCTL& comm);
// For a transfer, which has set the port's time-outs so that a read waits for its bytes. Raises no event.
std::string AwaitCommInput(tagCOMCTL& comm, OverlappedIo& io, size_t most, DWORD milliseconds, HANDLE interrupt);
// The same in two halves, so that another read can be started behind this one before it is waited for. False when
// none was started, also while bytes that were given back wait to be read.
bool StartCommInput(tagCOMCTL& comm, OverlappedIo& io, size_t most);
// Waits until the read ends, the time is up or `interrupt` is signalled, and cancels it if need be.
std::string FinishCommInput(tagCOMCTL& comm, OverlappedIo& io, DWORD milliseconds, HANDLE interrupt);

// All of the data, or none when the queue lacks room.
bool QueueOutput(tagCOMCTL& comm, std::string_view data);

// Writes past the queue and returns the bytes written at once. Throws RuntimeError.
int WriteDirectly(tagCOMCTL& comm, std::string_view data);

// These empty the driver's buffers.
void PurgeCommInput(tagCOMCTL& comm);
void PurgeCommOutput(const tagCOMCTL& comm);
