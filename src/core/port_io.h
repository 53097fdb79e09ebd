// The port's primitives, for the window's thread and the transfer thread. On a closed port they find nothing.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "core/comm_record.h"

struct QueueCounts {
  int in;   // in the driver
  int out;  // in the output queue and the driver
};

// Raises an event for each of the port's error flags, as every read does.
QueueCounts GetCommQueueCounts(tagCOMCTL& comm);

// Reads what the driver holds, up to the buffer's size, and returns the count.
int ReadCommPort(tagCOMCTL& comm, std::span<char> buffer);
std::optional<char> ReadCommChar(tagCOMCTL& comm);

// All of the data, or none when the queue lacks room.
bool QueueOutput(tagCOMCTL& comm, std::string_view data);

// Writes past the queue and returns the bytes written at once. Throws RuntimeError.
int WriteDirectly(tagCOMCTL& comm, std::string_view data);

// These empty the driver's buffers.
void PurgeCommInput(const tagCOMCTL& comm);
void PurgeCommOutput(const tagCOMCTL& comm);
