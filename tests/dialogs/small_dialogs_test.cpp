/*
 * Runs the file, folder and about dialogs as their user would, with the system's own browse boxes
 * either hooked or driven for real. Command and About return only once their dialog has ended, so
 * a callback acts on the open dialog and the checks of the control's properties follow the call.
 * The parameterized tests at the end drop the control, and then its host as well, from inside such
 * a callback.
 */
#include <commdlg.h>
#include <shlobj.h>

#include "dialogs/dialogs_fixture.h"
#include "resources/small_dialogs_ids.h"

namespace {

using SmallDialogs = DialogsTest;

TEST_F(SmallDialogs, SendFileBrowsesFromWhatWasTyped) {
  std::vector<std::string> offered;
  // Writes a path on both calls but returns FALSE on the first, as for a cancelled box. The typed
  // name has to survive that call, so the dialog must go by the result and not by the buffer.
  const auto box = HOOK_IMPORT(GetOpenFileNameA, [&](OPENFILENAMEA* request) -> BOOL {
    EXPECT_EQ(request->hwndOwner, FindDialog("Send File"));
    offered.emplace_back(request->lpstrFile);
    strcpy(request->lpstrFile, "C:\\Reports\\chosen.txt");
    return offered.size() > 1;
  });
  Command(CommCommand_SendFile, "Send File", [&](const DialogDriver& dialog) {
    EXPECT_THAT(
        dialog.ComboEntries(IDC_FILE_PROTOCOL),
        testing::ElementsAre("XModem Checksum", "XModem CRC", "XModem 1K", "YModem", "YModem-G", "ZModem", "Kermit"));
    EXPECT_EQ(dialog.Text(IDC_FILE_PROTOCOL), "ZModem");
    dialog.Type(IDC_FILE_NAME, "typed.txt");
    dialog.Click(IDC_FILE_BROWSE);
    EXPECT_EQ(dialog.Text(IDC_FILE_NAME), "typed.txt");
    EXPECT_TRUE(dialog.HasFocus(IDC_FILE_NAME));

    // Longer than the request's buffer: of the 1000 characters 259 are offered, which is MAX_PATH
    // less the terminating null.
    dialog.Type(IDC_FILE_NAME, std::string(1000, 'n'));
    dialog.Click(IDC_FILE_BROWSE);
    EXPECT_EQ(dialog.Text(IDC_FILE_NAME), "C:\\Reports\\chosen.txt");
    dialog.Inspect("send_file");
    dialog.Choose(IDC_FILE_PROTOCOL, "Kermit");
    // Escape discards the choice of Kermit, so XferProtocol is still ZModem below.
    dialog.Press(VK_ESCAPE);
  });
  EXPECT_THAT(offered, testing::ElementsAre("typed.txt", std::string(259, 'n')));
  EXPECT_EQ(Number("XferProtocol"), Protocol_ZModem);
}

TEST_F(SmallDialogs, ReceiveFileTakesTheFolderThatWasBrowsedTo) {
  Host();
  // These 303 characters are cut to 259 in the dialog: the three of the root and 256 of the name.
  Set("XferPath", "C:\\" + std::string(300, 'f'));
  bool isChosen = false;
  const auto box = HOOK_IMPORT(SHBrowseForFolderA, [&](BROWSEINFOA* request) {
    EXPECT_EQ(request->hwndOwner, host->Container());
    EXPECT_TRUE(IsWindowEnabled(FindDialog("Receive file")));  // the one window left to take over from the box
    // The display name is no path. The folder has to come from the returned item list, and a null
    // list means that the user cancelled.
    strcpy(request->pszDisplayName, "only its name");
    return isChosen ? ILCreateFromPathW(L"C:\\windows") : nullptr;
  });
  Command(CommCommand_ReceiveFile, "Receive file", [&](const DialogDriver& dialog) {
    dialog.Click(IDC_FILE_BROWSE);
    EXPECT_EQ(dialog.Text(IDC_FILE_FOLDER), "C:\\" + std::string(256, 'f'));
    isChosen = true;
    dialog.Click(IDC_FILE_BROWSE);
    EXPECT_TRUE(dialog.HasFocus(IDC_FILE_FOLDER));
    dialog.Choose(IDC_FILE_PROTOCOL, "YModem");
    dialog.Inspect("receive_file");
    dialog.Press(VK_RETURN);
  });
  EXPECT_THAT(Text("XferPath"), testing::StartsWith("C:\\windows"));
  EXPECT_EQ(Number("XferProtocol"), Protocol_YModem);
}

TEST_F(SmallDialogs, SendFileTakesThePathFromTheSystemsOwnBox) {
  const TempFolder folder;
  const std::string path = folder.Path("report.txt");
  WriteWholeFile(path, "contents");
  Command(CommCommand_SendFile, "Send File", [&](const DialogDriver& dialog) {
    // The typed path has an extra ".\" in it, so a match with the plain path proves that the text
    // came back from the box.
    dialog.Type(IDC_FILE_NAME, folder.Path(".\\report.txt"));
    const WhenDialogOpens user("Send File", [](const DialogDriver& box) { box.Click(IDOK); });
    dialog.Click(IDC_FILE_BROWSE);
    EXPECT_EQ(dialog.Text(IDC_FILE_NAME), path);
    dialog.Click(IDCANCEL);
  });
  // Has to run before the temporary folder is removed at the end of the scope, since Windows does
  // not remove a process's current directory.
  SetCurrentDirectoryA("C:\\");  // the box has moved it into the folder
}

TEST_F(SmallDialogs, ReceiveFileIsActiveAgainAfterTheSystemsOwnBox) {
  Host();
  Command(CommCommand_ReceiveFile, "Receive file", [&](const DialogDriver& dialog) {
    dialog.Type(IDC_FILE_FOLDER, "typed");
    const WhenDialogOpens user("Browse for Folder", [](const DialogDriver& box) { box.Click(IDCANCEL); });
    dialog.Click(IDC_FILE_BROWSE);
    EXPECT_EQ(dialog.Text(IDC_FILE_FOLDER), "typed");
    EXPECT_TRUE(dialog.HasFocus(IDC_FILE_FOLDER));
    dialog.Click(IDCANCEL);
  });
}

TEST_F(SmallDialogs, OnlyOkClosesTheAboutBox) {
  // Escape and a close request come first. Had either ended the box, there would be no window left
  // to inspect or to click OK in.
  const WhenDialogOpens user("About Kel Comm Objects", [](const DialogDriver& dialog) {
    dialog.Press(VK_ESCAPE);
    dialog.Close();
    dialog.Inspect("about");
    dialog.Click(IDOK);
  });
  EXPECT_EQ(control->About(), S_OK);
}

struct Opening {
  const char* name;
  CommCommand command;
  const char* caption;
};

// PrintToStringParamName builds the test's name from this output, so a name may hold only letters,
// digits and underscores.
void PrintTo(const Opening& opening, std::ostream* out) { *out << opening.name; }

class WhileADialogIsOpen : public DialogsTest, public testing::WithParamInterface<Opening> {};

TEST_P(WhileADialogIsOpen, TheHostMayReleaseTheControl) {
  Set("CommPort", "COM7");
  Command(GetParam().command, GetParam().caption, [&](const DialogDriver& dialog) {
    // Gives up the test's reference while the command is still running. The communication window
    // has to outlive that, and be gone once Command has returned.
    control.Reset();
    EXPECT_NE(CommWindow(), nullptr);
    dialog.Press(VK_RETURN);
  });
  EXPECT_EQ(CommWindow(), nullptr);
}

TEST_P(WhileADialogIsOpen, TheHostMayDestroyItsFormToo) {
  Host();
  Set("CommPort", "COM7");
  SetActiveWindow(host->Form());
  // The callback presses nothing and no check follows: the test passes if Command returns in good
  // order after control and form have both gone in mid-dialog.
  Command(GetParam().command, GetParam().caption, [&](const DialogDriver&) {
    control.Reset();
    host.reset();
  });
}

// Five openings for two tests make ten runs. Two of them share the caption "Properties" and differ
// only in their command.
INSTANTIATE_TEST_SUITE_P(Each, WhileADialogIsOpen,
                         testing::Values(Opening{"SendFile", CommCommand_SendFile, "Send File"},
                                         Opening{"ReceiveFile", CommCommand_ReceiveFile, "Receive file"},
                                         Opening{"Connection", CommCommand_Properties, "Properties"},
                                         Opening{"SerialPort", CommCommand_PortProperties, "Properties"},
                                         Opening{"SysInfo", CommCommand_SysInfo, "Communications troubleshooting"}),
                         testing::PrintToStringParamName());

}  // namespace
