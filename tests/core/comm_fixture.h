#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rig/comm_host.h"
#include "rig/fake_device.h"

// A comm object in a host's window, with a cable waiting at its port.
class CommTest : public testing::Test {
 protected:
  void Open() { ASSERT_TRUE(OpenPort(comm, cable.PortName())); }
  void Close() { ASSERT_EQ(SetPortOpen(comm, 0, nullptr), 1); }

  // Runs the action inside the next call that waits.
  WhenReady DuringWait(std::function<void()> action) {
    return {[this] { return GetBusy(comm) != 0; }, std::move(action)};
  }

  // Sends until the slow cable, the driver and the queue are all full.
  void JamOutput() {
    const std::string filler(1024, 'j');
    ASSERT_TRUE(WaitUntil([&] { return !WaitUntil([&] { return OutputText(comm, filler); }, 500); }));
  }

  FakeDevice device;
  Cable cable;
  HostWindow host;
  HWND comm = CreateCommObject(host.Get());
};

class OpenCommTest : public CommTest {
 protected:
  void SetUp() override { Open(); }
};

inline tagCOMCTL* RecordOf(HWND comm) { return reinterpret_cast<tagCOMCTL*>(GetWindowLongPtrA(comm, 0)); }

inline std::string SettingsOf(HWND comm) {
  char text[PW_SETTINGS_SIZE];
  return {text, static_cast<size_t>(GetSettings(comm, text))};
}
