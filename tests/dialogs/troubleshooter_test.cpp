/*
 * Drives the troubleshooting dialog by sending mouse messages to the places of its buttons, then
 * reads the page that shows, as list lines, check boxes or pixels. Select clicks a button and
 * returns a driver for the visible child window, which ReportOf or the logging tests then work on.
 * Show blocks until the dialog ends, so each callback has to close it, by Exit, a key or Close.
 */
#include <shellapi.h>
#include <windowsx.h>

#include "dialogs/dialogs_fixture.h"
#include "platform/handle.h"
#include "resources/troubleshooter_ids.h"
#include "rig/process_usage.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

constexpr char kCaption[] = "Communications troubleshooting";
constexpr char kTerminalLog[] = "C:\\windows\\Glintlog.txt";
// Flags that must still be set after the logging page has switched Tracely on and off again.
constexpr const char* kLogDetails[] = {"TracelyEvents",     "TracelyInput",    "TracelyOutput",
                                       "TracelyProperties", "TracelyTransfer", "TracelyWarnings"};
constexpr int kSysInfoButton = 2011;

// The values are rows from the top, which PlaceOf turns into coordinates: kModems is 2, so y is 82
// + 22 * 2 = 126. Changing the order changes what is clicked.
enum Button { kModules, kPorts, kModems, kLogging, kExit };

// At 96 pixels to the inch, and to the right of its label.
POINT PlaceOf(Button button) { return {140, 82 + 22 * button}; }

// The point is in client coordinates. The message goes straight to the dialog's window procedure,
// wherever the real pointer is.
void Mouse(const DialogDriver& dialog, UINT message, POINT point) {
  SendMessageA(dialog.Window(), message, 0, MAKELPARAM(point.x, point.y));
}

// The one page that shows after a click on the button.
DialogDriver Select(const DialogDriver& dialog, Button button) {
  // The button acts on the press alone; no WM_LBUTTONUP follows.
  Mouse(dialog, WM_LBUTTONDOWN, PlaceOf(button));
  std::vector<HWND> shown;
  // Visits direct children only, since a page's own controls are visible too and would be counted.
  // After Exit none may be left, and the driver returned then holds a null window.
  for (HWND page = GetWindow(dialog.Window(), GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
    if (IsWindowVisible(page)) shown.push_back(page);
  }
  EXPECT_EQ(shown.size(), button == kExit ? 0u : 1u);
  return DialogDriver(shown.empty() ? nullptr : shown.front());
}

// Its lines, with a star before each heading.
std::string ReportOf(const DialogDriver& page) {
  const HWND list = page.Item(IDC_REPORT_LINES);
  std::string report;
  for (int i = 0; i < ListBox_GetCount(list); ++i) {
    // Zeroed for every line, so that skipping two characters of an empty one still ends at a null.
    char line[1024] = "";
    ListBox_GetText(list, i, line);
    // Two characters precede the text of each item, and the first is '1' for a heading. They are
    // left out of the report.
    report.append(line[0] == '1' ? "*" : "").append(line + 2).append("\n");
  }
  return report;
}

class Troubleshooter : public DialogsTest {
 protected:
  void Show(const Drive& drive) {
    const WhenDialogOpens user(kCaption, drive);
    EXPECT_EQ(control->ShowSysInfo(), S_OK);
  }

  // Clicks toggle the boxes, so the same list switches logging on in one call and off in the next.
  // Each call first checks that the page agrees with the control: the terminal box is ticked
  // whenever a capture file is named, whichever it is.
  void ToggleAndLeave(std::vector<int> boxes, const Drive& leave) {
    Show([&](const DialogDriver& dialog) {
      const DialogDriver page = Select(dialog, kLogging);
      EXPECT_EQ(page.IsChecked(IDC_LOGGING_TRACELY), Flag("Tracely"));
      EXPECT_EQ(page.IsChecked(IDC_LOGGING_TERMINAL), !Text("CaptureFilename").empty());
      for (const int box : boxes) page.Click(box);
      leave(dialog);
    });
  }

  static void Exit(const DialogDriver& dialog) { Select(dialog, kExit); }
};

TEST_F(Troubleshooter, ReportsModulesPortsAndModems) {
  // Gives every file the same time, so that the expected date is fixed. The zero is the day of the
  // week, which SystemTimeToFileTime ignores.
  const auto fileTime = HOOK_IMPORT(GetFileTime, [](HANDLE, FILETIME*, FILETIME*, FILETIME* written) {
    const SYSTEMTIME time{2004, 2, 0, 9, 12, 5, 0, 0};
    return SystemTimeToFileTime(&time, written);
  });
  Host();
  // Opened by the button on the host's form, unlike the other tests, so the driver has to be
  // waiting before that click.
  const WhenDialogOpens user(kCaption, [](const DialogDriver& dialog) {
    const std::string modules = ReportOf(Select(dialog, kModules));
    EXPECT_THAT(modules,
                testing::StartsWith("\n*Portwright.ocx\n    Location: " + ProjectPath("build/Portwright.ocx") +
                                    "\n    Version: 1.0.0.0\n    Created: 09-Feb-04 12:05 PM\n\n*Tapi32.dll\n"));
    EXPECT_THAT(modules, HasSubstr("*OleAut32.dll\n"));
    EXPECT_THAT(modules, testing::Not(HasSubstr("MFC")));
    dialog.Inspect("troubleshooter_modules");

    EXPECT_EQ(ReportOf(Select(dialog, kPorts)),
              "\n*COM7\n    Default speed: 9600 bps\n    Default byte size: 8\n    Default parity: None\n"
              "\n*COM9\n    Default speed: 1200 bps\n    Default byte size: 7\n    Default parity: Even\n");
    dialog.Inspect("troubleshooter_ports");

    EXPECT_EQ(ReportOf(Select(dialog, kModems)),
              std::string("\n*") + kDeskModem + "\n    Modem provider\n    Maximum speed: 115200 Bps\n" +  //
                  "\n*" + kRackModem + "\n    Rack provider\n    Maximum speed: 57600 Bps\n");
    dialog.Inspect("troubleshooter_modems");

    Select(dialog, kLogging);
    // Leaves Exit highlighted in the inspected picture, beside the selected Logging button.
    Mouse(dialog, WM_MOUSEMOVE, PlaceOf(kExit));
    dialog.Inspect("troubleshooter_logging");
    dialog.Close();
  });
  host->ClickButton(kSysInfoButton);
}

TEST_F(Troubleshooter, SaysWhenThereIsNoModem) {
  // The lines remain but offer voice only, so the page must judge them by their media modes and
  // not by their number.
  for (LineDevice& line : telephony->devices) line.mediaModes = LINEMEDIAMODE_INTERACTIVEVOICE;
  Command(CommCommand_SysInfo, kCaption, [](const DialogDriver& dialog) {
    EXPECT_EQ(ReportOf(Select(dialog, kModems)),
              "\nNo modems were found.  You can configure modems using \nthe Control Panel.\n");
    dialog.Press(VK_ESCAPE);
  });
}

TEST_F(Troubleshooter, ButtonsFollowTheMouse) {
  Show([](const DialogDriver& dialog) {
    // One letter for each button from the top, by the colour at its place: S for selected, H for
    // under the mouse, a dash for neither. "S-H--" is Modules selected with the mouse on Modems.
    const auto looks = [&] {
      const std::map<COLORREF, char> kLetters{
          {RGB(255, 255, 255), 'S'}, {RGB(96, 96, 192), 'H'}, {RGB(64, 64, 128), '-'}};
      // Paints what is still pending, or GetPixel would read the look from before the last mouse
      // message.
      UpdateWindow(dialog.Window());
      const ClientDC dc(dialog.Window());
      std::string letters;
      for (const Button button : {kModules, kPorts, kModems, kLogging, kExit}) {
        const auto found = kLetters.find(GetPixel(dc.Get(), PlaceOf(button).x, PlaceOf(button).y));
        letters += found == kLetters.end() ? '?' : found->second;
      }
      return letters;
    };
    const auto showsHandAt = [&](POINT point) {
      // WM_SETCURSOR carries no position, so the pointer itself is moved first, which takes screen
      // coordinates.
      ClientToScreen(dialog.Window(), &point);
      SetCursorPos(point.x, point.y);
      SendMessageA(dialog.Window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog.Window()), HTCLIENT);
      return GetCursor() != LoadCursorA(nullptr, IDC_ARROW);
    };
    EXPECT_TRUE(showsHandAt(PlaceOf(kModules)));
    EXPECT_FALSE(showsHandAt({140, 50}));

    EXPECT_EQ(looks(), "S----");
    Mouse(dialog, WM_MOUSEMOVE, PlaceOf(kModems));
    EXPECT_EQ(looks(), "S-H--");
    // The selected button keeps its look under the mouse, and a press above the first button
    // selects nothing.
    Mouse(dialog, WM_MOUSEMOVE, PlaceOf(kModules));
    Mouse(dialog, WM_LBUTTONDOWN, {140, 50});
    EXPECT_EQ(looks(), "S----");
    Select(dialog, kPorts);
    EXPECT_EQ(looks(), "-S---");
    dialog.Close();
  });
}

TEST_F(Troubleshooter, TheFocusIsAlwaysOnThePageThatShows) {
  Show([](const DialogDriver& dialog) {
    // Logging and Modules come up again after other pages, so a page that is shown once more is
    // tested too.
    for (const Button button : {kModules, kPorts, kLogging, kModems, kLogging, kModules}) {
      const HWND page = Select(dialog, button).Window();
      // IsChild is false for the page itself, so the focus has to be on a control inside it.
      EXPECT_TRUE(IsChild(page, GetFocus())) << button;
    }
    dialog.Close();
  });
}

TEST_F(Troubleshooter, OnlyExitAppliesTheLoggingPage) {
  const std::vector both{IDC_LOGGING_TRACELY, IDC_LOGGING_TERMINAL};
  // Neither Escape nor Return applies the page, though both boxes were toggled. The second call
  // would also find wrong ticks if the first had stored anything.
  ToggleAndLeave(both, [](const DialogDriver& dialog) { dialog.Press(VK_ESCAPE); });
  ToggleAndLeave(both, [](const DialogDriver& dialog) { dialog.Press(VK_RETURN); });
  EXPECT_FALSE(Flag("Tracely"));
  EXPECT_EQ(Text("CaptureFilename"), "");

  ToggleAndLeave(both, Exit);
  EXPECT_TRUE(Flag("Tracely"));
  EXPECT_EQ(Text("CaptureFilename"), kTerminalLog);

  // Only the name counts here; the temporary folder is gone by the end of this statement. A name
  // other than the default must tick the box too, and unticking it clears the name.
  Set("CaptureFilename", TempFolder().Path("the host's own.txt"));
  ToggleAndLeave(both, Exit);
  EXPECT_FALSE(Flag("Tracely"));
  EXPECT_EQ(Text("CaptureFilename"), "");
  for (const char* detail : kLogDetails) EXPECT_TRUE(Flag(detail)) << detail;
}

TEST_F(Troubleshooter, ViewsAndResetsBothLogs) {
  std::vector<std::string> viewed;
  const auto shell = HOOK_IMPORT(ShellExecuteA, [&](HWND, LPCSTR verb, LPCSTR path, LPCSTR, LPCSTR, INT) {
    viewed.push_back(std::string(verb) + " " + path);
    // ShellExecute reports success by a value above 32, hence 33 for a file that exists.
    return reinterpret_cast<HINSTANCE>(FileExists(path) ? 33 : SE_ERR_FNF);
  });
  const struct {
    std::string path, name, title;
    int view, reset;
  } logs[] = {{"C:\\windows\\Tracely.txt", "Tracely", "Tracely", IDC_LOGGING_VIEW_TRACELY, IDC_LOGGING_RESET_TRACELY},
              {kTerminalLog, "terminal", "Terminal", IDC_LOGGING_VIEW_TERMINAL, IDC_LOGGING_RESET_TERMINAL}};
  Show([&](const DialogDriver& dialog) {
    const DialogDriver page = Select(dialog, kLogging);
    // The message box blocks the click that raises it, so its driver is set up first.
    const auto expectMessage = [&](int button, const std::string& caption, const std::string& text) {
      const WhenDialogOpens user(caption, [&](const DialogDriver& box) {
        EXPECT_EQ(box.MessageText(), text);
        box.Press(VK_RETURN);
      });
      page.Click(button);
    };
    for (const auto& log : logs) {
      WriteWholeFile(log.path, "entry");
      page.Click(log.view);
      // Empties the list as it is read, so each log is checked by itself.
      EXPECT_THAT(std::exchange(viewed, {}), ElementsAre("open " + log.path));

      // A share mode of zero keeps others from opening or deleting the file, which makes the reset
      // fail until the handle is closed.
      UniqueHandle holder(CreateFileA(log.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      expectMessage(log.reset, "Reset " + log.title + " Log",
                    "The " + log.name + " log file could not be cleared.\r\nIt may be in use by another application.");
      holder.Close();
      page.Click(log.reset);
      EXPECT_FALSE(FileExists(log.path));
      // With the file already gone, a reset has to stay quiet: no driver is waiting for a message
      // here.
      page.Click(log.reset);
      expectMessage(log.view, "View " + log.title + " Log", "The " + log.name + " log is currently empty.");
      viewed.clear();
    }
    dialog.Close();
  });
}

TEST_F(Troubleshooter, LeaksNoGdiObject) {
  const auto visitEveryPage = [&] {
    Show([](const DialogDriver& dialog) {
      for (const Button button : {kPorts, kModems, kLogging, kModules, kExit}) {
        Mouse(dialog, WM_MOUSEMOVE, PlaceOf(button));
        Select(dialog, button);
        // Windows are painted only when their messages are dispatched, so without this the drawing
        // code might not run.
        DispatchWaitingMessages();
      }
    });
  };
  visitEveryPage();  // fills the system's caches
  const int before = CountGdiObjects();
  for (int i = 0; i < 10; ++i) visitEveryPage();
  // Made after the ten rounds, so the count must be exactly one higher; a single object lost in
  // each round would make it eleven.
  const UniqueGdiObject<HBRUSH> oneMore(CreateSolidBrush(0));  // shows that the count counts
  EXPECT_EQ(CountGdiObjects(), before + 1);
}

}  // namespace
