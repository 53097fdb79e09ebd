#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "rig/import_hook.h"

int main(int count, char** arguments) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  testing::InitGoogleMock(&count, arguments);

  // Wine opens the two registry keys of the mouse's settings when any of them is first read, and keeps them open.
  // Read one now, so that no count of handles takes them for the library's.
  UINT hoverTime = 0;
  SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hoverTime, 0);

  // Whatever a test is about, the library never needs its last resort.
  const auto noForce = HOOK_IMPORT(TerminateThread, [](HANDLE thread, DWORD code) {
    ADD_FAILURE() << "The library ended a thread by force.";
    return REAL_KERNEL_FUNCTION(TerminateThread)(thread, code);
  });
  return RUN_ALL_TESTS();
}
