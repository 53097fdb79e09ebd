/*
 * Starts child programs with their output going to a temporary file, and runs the current test
 * again in a Japanese locale through a shell. An environment variable tells the two runs apart:
 * RunTestInJapanese sets it for the child, and IsJapaneseRun only asks whether it exists.
 */
#include "rig/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/format.h"
#include "platform/handle.h"
#include "rig/cable.h"
#include "rig/test_files.h"
#include "rig/waiting.h"

namespace {

constexpr char kJapaneseRun[] = "PORTWRIGHT_JAPANESE_RUN";

}  // namespace

ProgramResult RunProgram(std::string commandLine) {
  const std::string outputPath = TempFolder().Path("output");
  // TRUE makes the handle inheritable; together with the TRUE passed to CreateProcessA it lets the
  // child write to the file.
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  // Sharing for reading is needed because the output is read below while this handle is still
  // open.
  const UniqueHandle output(
      CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, 0, nullptr));
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = startup.hStdError = output.Get();
  PROCESS_INFORMATION started{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
    throw std::runtime_error("cannot start " + commandLine);
  }
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
  DWORD status = STILL_ACTIVE;
  if (!WaitUntil([&] { return GetExitCodeProcess(process.Get(), &status) && status != STILL_ACTIVE; }, 3 * kPatience)) {
    // A child that outstays the wait is ended first, and what it had written goes into the
    // exception.
    TerminateProcess(process.Get(), 1);
    throw std::runtime_error(commandLine + " did not end: " + ReadWholeFile(outputPath));
  }
  return {static_cast<int>(status), ReadWholeFile(outputPath)};
}

std::string RunTestInJapanese() {
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  char program[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, program, sizeof program);
  // Drops the drive and turns the slashes, so Z:\tests\run.exe becomes /tests/run.exe. This relies
  // on the drive standing for the root of the file system.
  std::string linuxProgram = program + std::string_view(program).find(':') + 1;
  std::ranges::replace(linuxProgram, '\\', '/');
  // Unsharded and without a report of its own, so that it runs the test and leaves the caller's report alone.
  return RunShell(
      Format("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_OUTPUT %s=1 LOCPATH='%s/locale' "
             "LC_ALL=ja_JP.UTF-8 \"$PORTWRIGHT_ROOT/scripts/wine\" '%s' --gtest_filter='%s.%s'",
             kJapaneseRun, RigVariable("PORTWRIGHT_CACHE").c_str(), linuxProgram.c_str(), test.test_suite_name(),
             test.name()));
}

bool IsJapaneseRun() { return std::getenv(kJapaneseRun) != nullptr; }
