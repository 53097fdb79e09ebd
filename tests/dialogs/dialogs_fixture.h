#pragma once

#include <map>

#include "control/fixture/control_fixture.h"
#include "rig/dialog_driver.h"
#include "rig/fake_telephony.h"

// What Windows says of the machine's ports: three serial ones, and a parallel one that is called COM2.
inline BOOL DescribePort(const char* name, COMMCONFIG* config, DWORD* /*size*/) {
  static const std::map<std::string, std::tuple<DWORD, DWORD, BYTE, BYTE>> kPorts = {
      {"COM2", {PST_PARALLELPORT, 0, 0, 0}},
      {"COM7", {PST_RS232, 9600, 8, NOPARITY}},
      {"COM9", {PST_RS422, 1200, 7, EVENPARITY}},
      {"COM33", {PST_RS232, 300, 8, NOPARITY}}};
  const auto found = kPorts.find(name);
  if (found == kPorts.end()) return FALSE;
  std::tie(config->dwProviderSubType, config->dcb.BaudRate, config->dcb.ByteSize, config->dcb.Parity) = found->second;
  return TRUE;
}

// A base of its own, because it has to outlive the control.
struct MachineWithModems {
  FakeTelephony telephony;
  const ImportHook ports = HOOK_IMPORT(GetDefaultCommConfigA, DescribePort);
};

class DialogsTest : protected MachineWithModems, public ControlTest {
 protected:
  using Drive = std::function<void(const DialogDriver&)>;

  void Command(CommCommand command, const std::string& caption, const Drive& drive) {
    const WhenDialogOpens user(caption, drive);
    EXPECT_EQ(control->DoCommand(command), S_OK);
  }
};
