#pragma once

#include <string>

struct ProgramResult {
  int status;
  std::string output;  // standard output and error
};

// Runs another Windows program in the same sandbox, and dispatches messages meanwhile. Throws when it does not end.
ProgramResult RunProgram(std::string commandLine);

// Wine takes a program's code page from the locale that it starts in, which a Windows program cannot give another. So
// this runs the current test again, alone, in a program that starts in the Japanese locale that scripts/setup makes,
// with the double-byte code page 932. Returns the program's output, and throws unless the program succeeds.
std::string RunTestInJapanese();
// In the program that RunTestInJapanese started.
bool IsJapaneseRun();
