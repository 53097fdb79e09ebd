#include <filesystem>

#include "control/dialogs/error_text.h"
#include "control/dialogs/seh_exception.h"
#include "platform/module.h"
#include "rig/import_hook.h"
#include "rig/test_files.h"

using testing::HasSubstr;
using testing::Not;

namespace {

class ExceptionReport : public testing::Test {
 protected:
  ExceptionReport() { DeleteFileA(m_path.c_str()); }
  ~ExceptionReport() override { DeleteFileA(m_path.c_str()); }

  // Raises the exception as the run-time library's hook would, reports it, and returns all that the file then holds.
  std::string Raise(DWORD code, DWORD instruction, std::vector<ULONG_PTR> parameters = {},
                    const char* handler = "Main") {
    EXCEPTION_RECORD record{};
    record.ExceptionCode = code;
    record.NumberParameters = parameters.size();
    std::ranges::copy(parameters, record.ExceptionInformation);
    CONTEXT context{};
    context.SegCs = 0x23;
    context.Eip = instruction;
    EXCEPTION_POINTERS pointers{&record, &context};
    try {
      SETranslator(code, &pointers);
    } catch (CSEHException& exception) {
      EXPECT_EQ(exception.GetSeCode(), code);
      EXPECT_EQ(exception.GetExceptionPointers(), &pointers);
      record = {};  // as the handler's own calls would leave the stack
      context = {};
      EXPECT_TRUE(exception.Report(handler));
    }
    return ReadWholeFile(m_path);
  }

  const std::string m_path = std::filesystem::path(ModulePath(nullptr)).replace_extension("log").string();
};

TEST_F(ExceptionReport, NamesTimeExceptionModuleAndHandlerAndIsAppended) {
  const auto clock = HOOK_IMPORT(GetLocalTime, [](SYSTEMTIME* time) { *time = {2003, 12, 0, 7, 9, 5, 2, 0}; });
  const auto zone = HOOK_IMPORT(GetTimeZoneInformation, [](TIME_ZONE_INFORMATION* information) -> DWORD {
    wcscpy(information->StandardName, L"Winter Time");
    wcscpy(information->DaylightName, L"Summer Time");
    return TIME_ZONE_ID_DAYLIGHT;
  });
  const HMODULE module = GetModuleHandleA("user32");
  const DWORD instruction = reinterpret_cast<DWORD>(module) + 0x1234;
  const std::string report =
      "\r\n\r\n------ Sunday, December 7, 2003 at 9:05:02 Winter Time ------\r\n" +
      Format("An Integer Divide by Zero occured in %s at 0023:%08lx.\r\n", ModulePath(module).c_str(), instruction) +
      "Caught by exception handler in 100%s.\r\n";
  EXPECT_EQ(Raise(EXCEPTION_INT_DIVIDE_BY_ZERO, instruction, {1, 2}, "100%s"), report);
  EXPECT_EQ(Raise(EXCEPTION_INT_DIVIDE_BY_ZERO, instruction, {1, 2}, "100%s"), report + report);
}

TEST_F(ExceptionReport, AccessViolationSaysHowAndWhere) {
  EXPECT_THAT(Raise(EXCEPTION_ACCESS_VIOLATION, 0, {1}), Not(HasSubstr("The access violation")));
  EXPECT_THAT(Raise(EXCEPTION_ACCESS_VIOLATION, 0, {1, 0xDEADBEEF}),
              HasSubstr("An Access Violation occured in unknown at 0023:00000000.\r\n"
                        "The access violation was a write violation at 0xdeadbeef.\r\n"));
  EXPECT_THAT(Raise(EXCEPTION_ACCESS_VIOLATION, 0, {0, 0x10}), HasSubstr("a read violation at 0x00000010.\r\n"));
}

TEST_F(ExceptionReport, UnknownCodeInTheHeapWithAnEndlessHandlerName) {
  const std::string name(5000, 'h');
  const std::string report = Raise(DBG_CONTROL_C, reinterpret_cast<DWORD>(name.data()), {}, name.c_str());
  EXPECT_THAT(report, HasSubstr("An Unkown Error occured in unknown at "));
  EXPECT_THAT(report.size() - report.find("Caught by"), testing::AnyOf(1023u, 1024u));
}

TEST_F(ExceptionReport, SecondReporterWritesNothingWhileTheFirstHoldsTheFile) {
  {
    CSEHException first(EXCEPTION_BREAKPOINT, nullptr);
    EXPECT_TRUE(first.Report("First"));
    EXPECT_FALSE(CSEHException(EXCEPTION_BREAKPOINT, nullptr).Report("Second"));
  }
  EXPECT_THAT(ReadWholeFile(m_path), testing::EndsWith("in First.\r\n"));
}

TEST(ErrorText, HoldsAndLogsTheSystemsMessage) {
  DeleteLog();
  const CErrorText known(ERROR_ACCESS_DENIED);
  EXPECT_EQ(known.Code(), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_THAT(known.Text(), HasSubstr("denied"));
  EXPECT_THAT(ReadLog(), HasSubstr(known.Text()));

  EXPECT_STREQ(CErrorText(0x2FFF'FFFF).Text(), "");
  EXPECT_THAT(ReadLog(), HasSubstr("Unable to format message"));
  EXPECT_EQ(CErrorText(std::string(2000, 'x')).Text(), std::string(999, 'x'));
}

}  // namespace
