#pragma once

#include <string>

struct ProgramResult {
  int status;
  std::string output;  // standard output and error
};

// Runs another Windows program in the same sandbox, and dispatches messages meanwhile. Throws when it does not end.
ProgramResult RunProgram(std::string commandLine);
