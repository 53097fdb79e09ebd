#include "platform/debug_report.h"

#include <atomic>
#include <string>

#include "platform/files.h"
#include "platform/format.h"

namespace {

std::atomic<ReportHook> reportHook;
std::atomic<HANDLE> reportFile;

void Report(ReportType type, std::string message) {
  int result = 0;
  if (const ReportHook hook = reportHook; hook && hook(type, message.data(), &result)) return;
  if (reportFile) WriteAll(reportFile, message);
}

}  // namespace

void SetReportHook(ReportHook hook) { reportHook = hook; }

void SetReportFile(HANDLE file) { reportFile = file; }

void ReportWarning(std::string_view message) { Report(kReportWarning, std::string(message)); }

void ReportAssertion(const char* source, int line, const char* expression) {
  Report(kReportAssertion, Format("%s(%d) : Assertion failed: %s", source, line, expression));
}
