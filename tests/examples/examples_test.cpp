// The examples and the documents' recipes, run as a user runs them. The form is tried by scripts/demo.
#include <sstream>

#include "platform/format.h"
#include "rig/hayes_modem.h"
#include "rig/program.h"
#include "rig/test_files.h"

void PrintTo(const ProgramResult& result, std::ostream* out) {
  *out << "status " << result.status << ", output " << testing::PrintToString(result.output);
}

namespace {

using namespace testing;

// The lines of the code block that comes next after the text in one of the project's documents.
std::string CodeAfter(std::string_view document, std::string_view text) {
  const std::string contents = ReadWholeFile(ProjectPath(document));
  const size_t mark = contents.find(text);
  if (mark == std::string::npos) throw std::runtime_error(std::string(document) + " lacks " + std::string(text));
  const size_t start = contents.find('\n', contents.find("```", mark)) + 1;
  return contents.substr(start, contents.find("\n```", start) + 1 - start);
}

// What follows the text, up to the next backtick.
std::string QuotedAfter(std::string_view document, std::string_view text) {
  const std::string contents = ReadWholeFile(ProjectPath(document));
  const size_t mark = contents.find(text);
  if (mark == std::string::npos) throw std::runtime_error(std::string(document) + " lacks " + std::string(text));
  const size_t start = mark + text.size();
  return contents.substr(start, contents.find('`', start) - start);
}

void RegisterControl() { ASSERT_EQ(RunProgram("regsvr32 /s " + ProjectPath("build/Portwright.ocx")).status, 0); }

// A device that answers each command that ends with a CR, with a line that ends as given.
void WriteDevice(const TempFolder& folder, const std::string& name, std::string_view lineEnd) {
  WriteWholeFile(folder.Path(name), Format("#!/usr/bin/env bash\nwhile IFS= read -r -d $'\\r' command; do\n"
                                           "  printf 'ACME meter 1%s'\ndone\n",
                                           std::string(lineEnd).c_str()));
  RunShell("chmod +x " + folder.LinuxPath(name));
}

// A folder laid out as a user's checkout after scripts/build, with the README's C program in it, built by the README's
// own command. The library is copied, so that the program finds it only where the command puts the program.
class Checkout {
 public:
  Checkout() {
    WriteWholeFile(folder.Path("program.c"), CodeAfter("README.md", "The exported functions need no registration"));
    WriteWholeFile(folder.Path("identify.vbs"), CodeAfter("README.md", "```vbscript"));
    WriteDevice(folder, "my-device", "\\r\\n");
    const std::string path = folder.LinuxPath();
    RunShell(Format("cd %s && ln -s \"$PORTWRIGHT_ROOT\"/include \"$PORTWRIGHT_ROOT\"/scripts . && mkdir build",
                    path.c_str()));
    RunShell(Format("cp \"$PORTWRIGHT_ROOT\"/build/Portwright.ocx \"$PORTWRIGHT_ROOT\"/build/libPortwright.a %s/build",
                    path.c_str()));
    const std::string build = QuotedAfter("README.md", "Build it with `");
    RunShell(Format("cd %s && %s", path.c_str(), build.c_str()));
    program = folder.Path(build.substr(build.rfind("-o ") + 3));
  }

  // In the checkout, from a user's own shell: outside the sandbox that this test runs in, and in a session of its own,
  // which the rig does not end with the shell.
  ProgramResult RunAsUser(const std::string& command, const std::string& path = "$PATH") const {
    const std::string output = RunShell(Format(
        "cd %s && env -u PORTWRIGHT_SANDBOX -u WINEPREFIX -u DISPLAY PATH=%s setsid -w bash -c '%s' 2>&1; echo \"$?\"",
        folder.LinuxPath().c_str(), path.c_str(), command.c_str()));
    const size_t last = output.find_last_of('\n', output.size() - 2) + 1;
    return {std::stoi(output.substr(last)), output.substr(0, last)};
  }

  // The programs still at work in the checkout, socat among them: a line for each, its id first.
  std::string Leftovers() const {
    return RunShell(
        Format("for process in /proc/[0-9]*; do [ \"$(readlink $process/cwd)\" = %s ] && "
               "echo \"${process#/proc/} $(tr '\\0' ' ' <$process/cmdline)\"; done; true",
               folder.LinuxPath().c_str()));
  }

  ~Checkout() {
    std::istringstream leftovers(Leftovers());
    for (std::string line; std::getline(leftovers, line);)
      RunShell("kill " + line.substr(0, line.find(' ')) + "; true");
  }

  TempFolder folder;
  std::string program;  // where the README's command puts it
};

TEST(Examples, TheCProgramAsksAModem) {
  FakeDevice device;
  Cable cable;
  HayesModem modem(cable, device);
  modem.Script("ATI3", "Model 1\r\nOK");
  const std::string program = ProjectPath("build/ask_modem.exe ");
  EXPECT_THAT(RunProgram(program + cable.PortName() + " ATI3"), FieldsAre(0, HasSubstr("Model 1")));
  EXPECT_THAT(RunProgram(program + "COM99 ATI3"), FieldsAre(2, HasSubstr("COM99: Port not found")));
}

TEST(Examples, TheReadmesCProgramPrintsWhatItGot) {
  const Checkout checkout;
  Cable cable;
  cable.RunPeer("exec " + checkout.folder.LinuxPath("my-device"));
  EXPECT_THAT(RunProgram(checkout.program + " " + cable.PortName()),
              FieldsAre(0, HasSubstr(cable.PortName() + std::string(" answered \"ACME meter 1\""))));
  EXPECT_THAT(RunProgram(checkout.program + " COM99"), FieldsAre(1, HasSubstr("COM99: Port not found")));
}

// socat has to end with the program, whatever the program did with the port.
TEST(Examples, TheReadmesRecipeGivesAProgramAPortAndTakesItAway) {
  const Checkout checkout;
  std::string recipe = CodeAfter("README.md", "## Your own program under Wine");
  recipe.erase(0, recipe.find('\n') + 1);  // scripts/build: the tests run on what it built
  WriteWholeFile(checkout.folder.Path("recipe"), recipe);
  RunShell("mkdir " + checkout.folder.LinuxPath("bin"));
  WriteWholeFile(checkout.folder.Path("bin/socat"), "#!/bin/sh\nexec sleep 600\n");  // one that never makes the port
  RunShell("chmod +x " + checkout.folder.LinuxPath("bin/socat"));
  // A terminal device for one that the machine has: the near end of a cable, with the device at the far end.
  Cable cable;
  cable.RunPeer("exec " + checkout.folder.LinuxPath("my-device"));  // elsewhere than the checkout
  const std::string terminal = RunShell(Format("readlink -n \"$WINEPREFIX/dosdevices/com%d\"", cable.PortNumber()));
  const struct {
    std::string command;
    const char* path;
    int status;
    Matcher<std::string> output;
  } cases[] = {
      {"source recipe", "$PATH", 0, AllOf(HasSubstr("ACME meter 1\r\n"), HasSubstr("COM5 answered \"ACME meter 1\""))},
      {"scripts/port COM5 " + terminal + " scripts/wine build/program.exe COM5", "$PATH", 0,
       Eq("COM5 answered \"ACME meter 1\"\r\n")},
      {"scripts/port COM5 ./my-device scripts/wine cmd /c exit", "$PATH", 0, IsEmpty()},
      {"scripts/port COM5 ./my-device true", "$PWD/bin:$PATH", 1, Eq("port: socat made no COM5 in 10 seconds\n")},
      {"scripts/port 5 ./my-device true", "$PATH", 1, Eq("port: 5 is not a port name such as COM5\n")},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.command);
    EXPECT_THAT(checkout.RunAsUser(test.command, test.path), FieldsAre(test.status, test.output));
    std::string leftovers;
    EXPECT_TRUE(WaitUntil([&] { return (leftovers = checkout.Leftovers()).empty(); })) << leftovers;
  }
}

TEST(Examples, TheScriptDownloadsAFile) {
  RegisterControl();
  // Arguments are texts, and a port's name is one too.
  for (const bool isNumber : {false, true}) {
    Cable cable;
    const std::string port = isNumber ? std::to_string(cable.PortNumber()) : cable.PortName();
    SCOPED_TRACE(port);
    const TempFolder there;
    const TempFolder here;
    const std::string contents = RandomBytes(20'000);
    WriteWholeFile(there.Path("data.bin"), contents);
    cable.RunPeer("cd " + there.LinuxPath() + " && stty sane && exec sh -i 2>&1", Cable::Line::kTerminal);
    EXPECT_THAT(
        RunProgram("cscript //nologo " + ProjectPath("examples/download.vbs ") + port + " data.bin " + here.Path()),
        FieldsAre(0, HasSubstr("Received 20000 bytes.")));
    EXPECT_TRUE(ReadWholeFile(here.Path("data.bin")) == contents);
  }
}

// The recipe for a device that ends its lines with LF alone, after the port has opened.
TEST(Examples, TheLookUpRecipeReadsALineThatEndsWithLF) {
  RegisterControl();
  const TempFolder folder;
  WriteDevice(folder, "device", "\\n");
  Cable cable;
  cable.RunPeer("exec " + folder.LinuxPath("device"));
  WriteWholeFile(folder.Path("read.vbs"),
                 Format("Set comm = CreateObject(\"Portwright.CommControl\")\ncomm.CommPort = %d\n"
                        "comm.PortOpen = True\n%sWScript.Echo \"done\"\n",
                        cable.PortNumber(), CodeAfter("docs/control.md", "Read such lines with a").c_str()));
  EXPECT_THAT(RunProgram("cscript //nologo " + folder.Path("read.vbs")),
              FieldsAre(0, StartsWith("ACME meter 1\n\r\ndone")));
}

// Wine's VBScript has no ChrW, so the two kanji are in the script's own text, which is read in the ANSI code page too:
// 93 FA 96 7B in code page 932, and four characters in 1252.
TEST(Examples, AProjectFileHoldsTheCodePageOfTheMachineThatSavedIt) {
  const std::string project = WindowsPathOf(RigVariable("PORTWRIGHT_SANDBOX") + "/code_page.pwp");
  const auto run = [&](const std::string& name, const std::string& lines) {
    const TempFolder folder;
    WriteWholeFile(folder.Path(name), "Set comm = CreateObject(\"Portwright.CommControl\")\ncomm.ProjectFilename = \"" +
                                          project + "\"\n" + lines + "WScript.Echo Len(comm.CommPort)\n");
    return RunProgram("cscript //nologo " + folder.Path(name));
  };
  if (IsJapaneseRun()) {
    EXPECT_THAT(run("save.vbs", "comm.CommPort = \"\x93\xFA\x96\x7B modem\"\ncomm.DoCommand 3\n"),
                FieldsAre(0, "8\r\n"));
    return;
  }
  RegisterControl();
  EXPECT_THAT(RunTestInJapanese(), HasSubstr("[  PASSED  ] 1 test."));
  EXPECT_THAT(ReadWholeFile(project), HasSubstr("Port=\x93\xFA\x96\x7B modem\r\n"));
  EXPECT_THAT(run("open.vbs", "comm.DoCommand 2\n"), FieldsAre(0, "10\r\n"));
}

}  // namespace
