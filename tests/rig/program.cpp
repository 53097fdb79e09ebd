#include "rig/program.h"

#include <stdexcept>

#include "platform/handle.h"
#include "rig/test_files.h"
#include "rig/waiting.h"

ProgramResult RunProgram(std::string commandLine) {
  const std::string outputPath = TempFolder().Path("output");
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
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
    TerminateProcess(process.Get(), 1);
    throw std::runtime_error(commandLine + " did not end: " + ReadWholeFile(outputPath));
  }
  return {static_cast<int>(status), ReadWholeFile(outputPath)};
}
