// The control in a container's window.
#include "control/fixture/control_fixture.h"

namespace {

using Window = HostedControlTest;

TEST_F(Window, ShowsAConnection) {
  Open();
  cable.Send("\x1B[1;33mWelcome\x1B[0;37;44m to the far end\r\nlogin: ");
  ASSERT_TRUE(WaitUntil([&] { return Text("Contents").starts_with("Welcome to the far end\r\nlogin:"); }));
  EXPECT_EQ(host->StatusText(0), "Connected");
  EXPECT_EQ(host->StatusText(1), cable.PortName());
  EXPECT_TRUE(sink.WaitFor("Paint"));
  SaveScreenshot("control_connected");
}

}  // namespace
