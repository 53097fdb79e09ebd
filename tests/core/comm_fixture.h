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

  FakeDevice device;
  Cable cable;
  HostWindow host;
  HWND comm = CreateCommObject(host.Get());
};

class OpenCommTest : public CommTest {
 protected:
  void SetUp() override { Open(); }
};
