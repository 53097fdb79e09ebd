#pragma once

#include <string>
#include <vector>

#include "rig/import_hook.h"
#include "rig/telephony/exchange.h"

// The devices of a new Exchange.
enum : DWORD { kVoiceDevice, kDeskDevice, kRackDevice };

// While one exists the library talks to the tests' tapi32.dll, so it has to outlive the controls. As it goes, it fails
// the test when the library has broken a rule of the API or left anything open.
class FakeTelephony {
 public:
  // A connected call hands out the port of that name.
  explicit FakeTelephony(const std::string& portName = "");
  ~FakeTelephony();

  Exchange* operator->() const { return m_exchange; }

  static std::string LibraryPath();

 private:
  Exchange* m_exchange;
  std::vector<ImportHook> m_hooks;
};
