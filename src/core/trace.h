// A comm object's entries in the diagnostic log. Each is written only when the object's switch for it is on.
#pragma once

#include <optional>
#include <string_view>

#include "core/comm_record.h"

void TraceRead(const tagCOMCTL& comm, std::string_view data);
void TraceWritten(const tagCOMCTL& comm, std::string_view data);
void TraceTransfer(const tagCOMCTL& comm, std::string_view text, std::optional<std::string_view> data = {});
