// Waiting for one of several texts: automatically, on what the receive pump feeds in, or in a call that blocks.
#pragma once

#include <span>
#include <string_view>

#include "core/comm_record.h"

// Starts the automatic lookup afresh.
void ResetLookUpState(CommLookUpState& lookUp);
void ChangeLookUpTimeOut(CommLookUpState& lookUp, DWORD milliseconds);
bool HasLookUpTimedOut(const CommLookUpState& lookUp);
// A zero is no character, and only lets the time run out. The host's handler may run inside.
void FeedLookUp(tagCOMCTL& comm, char character);

// Reads until a target arrives, in either letter case, and returns its index or kNoMatch. A buffer that is not empty
// receives what was read and a terminator, and ends the wait when it is full.
int ReadUntilLookUp(tagCOMCTL& comm, std::span<const std::string_view> targets, std::span<char> buffer = {});
