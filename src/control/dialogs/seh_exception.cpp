#include "control/dialogs/seh_exception.h"

#include <algorithm>
#include <cstdarg>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/module.h"
#include "platform/scope.h"

namespace {

struct ExceptionName {
  DWORD code;
  const char* text;
};

constexpr ExceptionName kExceptionNames[] = {
    {EXCEPTION_GUARD_PAGE, "A Guard Page Violation"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "A Datatype Misaligned Exception"},
    {EXCEPTION_BREAKPOINT, "A Breakpoint was encountered"},
    {EXCEPTION_SINGLE_STEP, "A Single-Step encountered"},
    {EXCEPTION_ACCESS_VIOLATION, "An Access Violation"},
    {EXCEPTION_IN_PAGE_ERROR, "An In-Page Error"},
    {EXCEPTION_INVALID_HANDLE, "An Invalid Handle"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "An Illegal Instruction"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "A Non-Continuable Exception"},
    {EXCEPTION_INVALID_DISPOSITION, "An Invalid Disposition"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "An Array Bounds Exceeded"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "A Floating-Point Denormal"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "A Floating-Point Divide by Zero"},
    {EXCEPTION_FLT_INEXACT_RESULT, "A Floating-Point Inexact Result"},
    {EXCEPTION_FLT_INVALID_OPERATION, "A Floating-Point Invalid Operation"},
    {EXCEPTION_FLT_OVERFLOW, "A Floating-Point Overflow"},
    {EXCEPTION_FLT_STACK_CHECK, "A Floating-Point Stack Under/Overflow"},
    {EXCEPTION_FLT_UNDERFLOW, "A Floating-Point Underflow"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "An Integer Divide by Zero"},
    {EXCEPTION_INT_OVERFLOW, "An Integer Overflow"},
    {EXCEPTION_PRIV_INSTRUCTION, "A Privileged Instruction Violation"},
    {EXCEPTION_STACK_OVERFLOW, "A Stack Overflow"},
    {CONTROL_C_EXIT, "A Control-C Exit"},
};

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

}  // namespace

CSEHException::CSEHException(UINT code, EXCEPTION_POINTERS* pointers)
    : m_nSeCode(code), m_pExceptionPointers(pointers) {
  if (pointers) m_facts = {pointers->ContextRecord->SegCs, pointers->ContextRecord->Eip, *pointers->ExceptionRecord};
}

CSEHException::CSEHException(const CSEHException& other) noexcept
    : m_nSeCode(other.m_nSeCode), m_pExceptionPointers(other.m_pExceptionPointers), m_facts(other.m_facts) {}

bool CSEHException::Report(const char* handlerName) noexcept {
  const bool isWritten = WithoutThrowing([&] { return OpenReportFile() && WriteReport(handlerName); });
  if (!isWritten) m_hFile.Close();
  return isWritten;
}

bool CSEHException::OpenReportFile() {
  std::string path = ModulePath(nullptr);
  path.replace(path.size() - 3, 3, "log");
  m_hFile = UniqueHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!m_hFile) return false;
  Fseek(m_hFile.Get(), 0, FILE_END);
  return true;
}

bool CSEHException::Write(const char* format, ...) const {
  char text[1024 + 1] = "";  // wvsprintf stops there by itself
  va_list arguments;
  va_start(arguments, format);
  wvsprintfA(text, format, arguments);
  va_end(arguments);
  return WriteAll(m_hFile.Get(), text);
}

bool CSEHException::WriteReport(const char* handlerName) const {
  Write("\r\n\r\n------ ");
  WriteTime();
  Write(" ------\r\n");
  WriteExceptionName();
  Write(" occured in ");
  WriteModuleName();
  Write(" at %04x:%08x.\r\n", m_facts.codeSegment, m_facts.instruction);
  if (m_nSeCode == EXCEPTION_ACCESS_VIOLATION && m_facts.record.NumberParameters > 1) {
    const ULONG_PTR* const parameters = m_facts.record.ExceptionInformation;
    Write("The access violation was a %s violation at %#08x.\r\n", parameters[0] ? "write" : "read", parameters[1]);
  }
  return Write("Caught by exception handler in %s.\r\n", TextOf(handlerName).data());
}

void CSEHException::WriteTime() const {
  SYSTEMTIME now;
  GetLocalTime(&now);
  TIME_ZONE_INFORMATION zone{};
  GetTimeZoneInformation(&zone);
  Write("%s, %s %d, %d at %d:%02d:%02d %ls", kDayNames[now.wDayOfWeek], kMonthNames[now.wMonth - 1], now.wDay,
        now.wYear, now.wHour, now.wMinute, now.wSecond, zone.StandardName);
}

void CSEHException::WriteExceptionName() const {
  const auto* const found = std::ranges::find(kExceptionNames, m_nSeCode, &ExceptionName::code);
  Write("%s", found == std::end(kExceptionNames) ? "An Unkown Error" : found->text);
}

void CSEHException::WriteModuleName() const {
  MEMORY_BASIC_INFORMATION region{};
  VirtualQuery(reinterpret_cast<const void*>(m_facts.instruction), &region, sizeof region);
  // Free memory has a null base, which would name the host's program.
  const std::string path = region.AllocationBase ? ModulePath(static_cast<HMODULE>(region.AllocationBase)) : "";
  Write("%s", path.empty() ? "unknown" : path.c_str());
}

void __cdecl SETranslator(unsigned code, EXCEPTION_POINTERS* pointers) { throw CSEHException(code, pointers); }
