// Assertions and warnings. They are reported, in every build, and the program goes on.
#pragma once

#include <windows.h>

#include <string_view>

enum ReportType { kReportWarning = 0, kReportAssertion = 2 };

// Returns nonzero when it has dealt with the report, which then does not go to the report file.
using ReportHook = int(WINAPI*)(int type, char* message, int* result);

void SetReportHook(ReportHook hook);
// The file has to stay open.
void SetReportFile(HANDLE file);

void ReportWarning(std::string_view message);
void ReportAssertion(const char* source, int line, const char* expression);
