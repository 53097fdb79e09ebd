#pragma once

#include <windows.h>

#include <stdexcept>

// A failed system call. Making one writes the system's message to the log.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(DWORD code);

  DWORD Code() const { return m_code; }
  const char* SystemText() const { return m_systemText; }

 private:
  DWORD m_code;
  char m_systemText[1000];  // not a string, so that copying the exception cannot throw
};
