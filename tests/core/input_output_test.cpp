#include "core/comm_fixture.h"
#include "rig/test_files.h"

namespace {

using InputOutput = OpenCommTest;

TEST_F(InputOutput, RandomBytesComeBackIntactFromAnEcho) {
  const std::string data = RandomBytes(64 * 1024);
  std::string received;
  host.onEvent = [&](int) { received += TakeInput(comm); };
  SetRThreshold(comm, 1);
  cable.RunPeer("cat");
  for (size_t sent = 0; sent < data.size(); sent += 3000) {
    ASSERT_TRUE(WaitUntil([&] { return OutputText(comm, data.substr(sent, 3000)); }));
  }
  ASSERT_TRUE(WaitUntil([&] { return received.size() >= data.size(); }));
  EXPECT_TRUE(received == data);
}

}  // namespace
