// The diagnostic log's writer, for any thread. TracelyTrace, TracelyReportHook and TraceException, which are exported,
// are defined with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "portwright.h"

inline constexpr char kLogFileName[] = "tracely.txt";

// An entry that arrives while another is being written is dropped, and so is one that cannot be written.
void WriteLogEntry(std::string_view text, std::optional<std::string_view> data = {}) noexcept;

// Takes from `data` what fits into `room` characters, at least one byte, and returns it as "OK" + Chr(13).
std::string FormatDataLiteral(std::string_view& data, size_t room);

// Runs `body`; an exception from it is noted under the label and becomes the failure value.
template <class Result, class Body>
Result TracedOr(Result failure, const char* label, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    TraceException(label);
    return failure;
  }
}

// The same for a body without a result.
template <class Body>
void Traced(const char* label, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    TraceException(label);
  }
}
