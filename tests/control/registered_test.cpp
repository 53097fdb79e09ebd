// Hosts that were written elsewhere, and find the control by its ProgID.
#include "control/fixture/control_fixture.h"
#include "platform/format.h"
#include "rig/program.h"

namespace {

class Registered : public ControlTest {
 protected:
  // regsvr32 /s shows no message box, which would otherwise hold up the run. If registering fails,
  // the test body is skipped but TearDown still runs.
  void SetUp() override { ASSERT_EQ(RunProgram("regsvr32 /s " + Library()).status, 0); }
  void TearDown() override { EXPECT_EQ(RunProgram("regsvr32 /s /u " + Library()).status, 0); }

  static std::string Library() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(ModuleUnderTest(), path, sizeof path);
    return Format("\"%s\"", path);
  }
};

TEST_F(Registered, ScriptExchangesALineAndDownloadsAFile) {
  const TempFolder remote, local;
  const std::string contents = RandomBytes(20000);
  WriteWholeFile(remote.Path("a.bin"), contents);
  // The octal escapes reach the peer's printf untouched, as the string is raw, and send the bytes
  // 0, 1, 0xFE and 0xFF. The && chain starts sz only after the peer has its 6 bytes of line and 4
  // raw bytes.
  cable.RunPeer(Format(R"(cd %s && head -c 6 >line && printf 'welcome\r\000\001\376\377' && head -c 4 >bytes && )"
                       "printf READY && exec sz -b a.bin",
                       remote.LinuxPath().c_str()));
  const ProgramResult run =
      RunProgram(Format("cscript //nologo \"%s\" %d %s", ProjectPath("tests/control/session.vbs").c_str(),
                        cable.PortNumber(), local.Path().c_str()));
  EXPECT_EQ(
      run.output,
      "5 Cannot access the Input property while AutoReceive is True.\r\n13 Type mismatch.\r\n53 File not found.\r\n"
      "Connected Terminal\r\nwelcome\r\nREADY\r\nreceived 20000\r\nDisconnected\r\n"
      "False []\r\nFalse []\r\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadWholeFile(remote.Path("line")), "hello\r");
  // The length is given because the literal starts with a zero byte and would otherwise end there.
  EXPECT_EQ(ReadWholeFile(remote.Path("bytes")), std::string("\0\1\xFE\xFF", 4));
  // Compared outside EXPECT_EQ, so that a failure doesn't print 20000 random bytes.
  EXPECT_TRUE(ReadWholeFile(local.Path("a.bin")) == contents);
}

TEST_F(Registered, ContainerCreatesIt) {
  host.emplace("Portwright.CommControl");
  ASSERT_TRUE(IsWindowVisible(host->Terminal()));
  EXPECT_TRUE(IsWindowVisible(host->Toolbar()) && IsWindowVisible(host->Statusbar()));
  SaveScreenshot("control_new");
}

}  // namespace
