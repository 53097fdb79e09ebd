// The form is tried by scripts/demo.
#include "rig/hayes_modem.h"
#include "rig/program.h"
#include "rig/test_files.h"

namespace {

using namespace testing;

TEST(Examples, TheCProgramAsksAModem) {
  FakeDevice device;
  Cable cable;
  HayesModem modem(cable, device);
  modem.Script("ATI3", "Model 1\r\nOK");
  const std::string program = ProjectPath("build/ask_modem.exe ");
  EXPECT_THAT(RunProgram(program + cable.PortName() + " ATI3"), FieldsAre(0, HasSubstr("Model 1")));
  EXPECT_THAT(RunProgram(program + "COM99 ATI3"), FieldsAre(2, HasSubstr("COM99: Port not found")));
}

TEST(Examples, TheScriptDownloadsAFile) {
  const TempFolder there;
  const TempFolder here;
  const std::string contents = RandomBytes(20'000);
  WriteWholeFile(there.Path("data.bin"), contents);
  Cable cable;
  cable.RunPeer("cd " + there.LinuxPath() + " && stty sane && exec sh -i 2>&1", Cable::Line::kTerminal);
  ASSERT_EQ(RunProgram("regsvr32 /s " + ProjectPath("build/Portwright.ocx")).status, 0);
  EXPECT_THAT(RunProgram("cscript //nologo " + ProjectPath("examples/download.vbs ") + cable.PortName() + " data.bin " +
                         here.Path()),
              FieldsAre(0, HasSubstr("Received 20000 bytes.")));
  EXPECT_TRUE(ReadWholeFile(here.Path("data.bin")) == contents);
}

}  // namespace
