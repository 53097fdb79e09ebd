/*
 * Opens the port settings and the usage error dialog and answers each from an action that runs
 * once its window is visible. The action is set up before the call that opens the dialog, because
 * that call returns only after a button has closed it. What the dialog returned and left in the
 * comm object is checked afterwards.
 */
#include "core/comm_fixture.h"
#include "rig/test_files.h"

namespace {

using namespace testing;
using SmallDialogs = CommTest;

WhenReady WhenShown(const char* caption, const std::function<void(HWND)>& action) {
  // Until the dialog exists FindWindow gives null, which does not count as visible, so the wait
  // goes on.
  return {[=] { return IsWindowVisible(FindWindowA(nullptr, caption)); },
          [=] { action(FindWindowA(nullptr, caption)); }};
}

void Click(HWND dialog, std::initializer_list<int> buttons) {
  for (const int button : buttons) SendDlgItemMessageA(dialog, button, BM_CLICK, 0, 0);
}

TEST_F(SmallDialogs, PortSettingsAreShownAndAppliedByOk) {
  // Values without a button of their own show the nearest thing the dialog has, and OK applies
  // that: 57600 checks 18 and becomes 38400, and handshaking 3 becomes 2.
  const struct {
    const char* before;
    int handshakingBefore;
    std::vector<int> checked;
    std::initializer_list<int> clicks;
    const char* after;
    int handshakingAfter;
  } cases[] = {{"2400,e,7,2", 1, {12, 24, 33, 43, 51}, {15, 22, 32, 44, 53, IDOK}, "14400,m,5,1.5", 0},
               {"57600,,,", 3, {18, 31, 52}, {IDOK}, "38400,n,8,1", 2},
               {"9600,n,8,1", 0, {14, 25, 31, 41, 53}, {11, 51, IDCANCEL}, "9600,n,8,1", 0}};
  for (const auto& row : cases) {
    SetSettings(comm, row.before);
    SetHandshaking(comm, row.handshakingBefore);
    const auto user = WhenShown("Port Settings", [&](HWND dialog) {
      std::vector<int> checked;
      for (int button = 11; button <= 53; ++button) {
        if (IsDlgButtonChecked(dialog, button)) checked.push_back(button);
      }
      EXPECT_EQ(checked, row.checked);
      if (&row == cases) SaveScreenshot("port-settings");
      Click(dialog, row.clicks);
    });
    // The last click closes the dialog, so it decides the expected result.
    EXPECT_EQ(PortSettingsDialog(comm, host.Get()), std::rbegin(row.clicks)[0] == IDOK);
    EXPECT_EQ(SettingsOf(comm), row.after);
    EXPECT_EQ(GetHandshaking(comm), row.handshakingAfter);
  }
}

TEST_F(SmallDialogs, TheUsageErrorProcedureServesAHostsTemplate) {
  for (const auto& [button, result] : {std::pair{IDOK, 0}, {1000, 0}, {1001, 1}}) {
    const auto user = WhenShown("Usage Error", [button = button](HWND dialog) {
      char text[20];
      GetDlgItemTextA(dialog, 1003, text, sizeof text);
      EXPECT_STREQ(text, "No port is open.");
      if (button == IDOK) SaveScreenshot("usage-error");
      Click(dialog, {button});
    });
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(1), host.Get(), BugTrapDlgProc,
                              reinterpret_cast<LPARAM>("No port is open.")),
              result);
  }
}

}  // namespace
