#pragma once

#include <windows.h>

#include <algorithm>

// Measures from its start instead of comparing tick counts, which wrap every 49 days.
class Deadline {
 public:
  explicit Deadline(DWORD milliseconds) : m_start(GetTickCount()), m_length(milliseconds) {}

  DWORD Remaining() const { return m_length - std::min(GetTickCount() - m_start, m_length); }
  bool HasPassed() const { return Remaining() == 0; }

 private:
  DWORD m_start;
  DWORD m_length;
};

// A host's time, where a negative one is over already and not 49 days long.
inline DWORD DurationOf(int milliseconds) { return std::max(milliseconds, 0); }
