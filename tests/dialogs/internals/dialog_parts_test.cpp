// What no host can bring about.
#include <windowsx.h>

#include "com/dialog.h"
#include "control/dialogs/dialog_look.h"
#include "control/dialogs/link_text.h"
#include "control/dialogs/my_dialog.h"
#include "control/dialogs/serial_port_properties.h"
#include "control/dialogs/troubleshoot_list_dialog.h"
#include "resources/connection_dialogs_ids.h"
#include "resources/small_dialogs_ids.h"
#include "resources/troubleshooter_ids.h"
#include "rig/comm_host.h"
#include "rig/dialog_driver.h"
#include "rig/import_hook.h"

namespace {

TEST(DialogBase, ExceptionsLeaveTheDialogOpen) {
  struct Thrower : Dialog {
    using Dialog::Dialog;
    void OnInitDialog() override { throw std::bad_alloc(); }
    void OnCommand(UINT, UINT id) override {
      if (id == IDOK) throw std::bad_alloc();
      if (id == IDCANCEL) EndDlg(7);
    }
  };
  const WhenDialogOpens user("Send File", [](const DialogDriver& dialog) {
    dialog.Click(IDOK);
    EXPECT_TRUE(dialog.IsOpen());
    dialog.Click(IDCANCEL);
  });
  EXPECT_EQ(Thrower(IDD_SEND_FILE).DoModal(nullptr), 7);
  EXPECT_EQ(Thrower(9999).DoModal(nullptr), -1);
}

TEST(DialogBase, ModelessWindowAndObjectMayGoInEitherOrder) {
  std::optional<HostWindow> host(std::in_place);
  CMyDialog dialog(host->Get(), IDD_DIAL);
  dialog.Create(true);
  EXPECT_FALSE(IsWindowEnabled(host->Get()));
  EXPECT_TRUE(dialog.Destroy());
  EXPECT_TRUE(IsWindowEnabled(host->Get()));

  const HWND orphan = Dialog(IDD_DIAL).Create(host->Get());
  EXPECT_NE(orphan, nullptr);
  EXPECT_FALSE(IsWindow(orphan));

  dialog.Create(false);
  ASSERT_NE(dialog.Window(), nullptr);
  host.reset();
  EXPECT_EQ(dialog.Window(), nullptr);
  EXPECT_FALSE(dialog.Destroy());
}

TEST(SerialPortDialog, ShowsAndWritesBackEveryFormOfSettings) {
  const struct {
    std::string settings;
    int handshaking;
    std::vector<std::string> shown;
    std::string written;
    int writtenHandshaking;
  } cases[] = {
      {"19200,e,7,2", 1, {"19200", "Even", "7", "2", "Xon/Xoff"}, "19200,E,7,2", 1},
      {"", 4, std::vector<std::string>(5, "(default)"), ",,,", -1},
      {"12345,N,8,1.5", 2, {"12345", "None", "8", "1.5", "Hardware"}, "12345,N,8,1.5", 2},
      {"9600,X,8,1", 3, {"9600", "", "8", "1", "Both"}, "9600,,8,1", 3},
      {"300,o", 0, {"300", "Odd", "(default)", "(default)", "None"}, "300,O,,", 0},
      {std::string(600, '9'), -1, {}, std::string(255, '9') + ",,,", -1},
  };
  for (auto test : cases) {
    SCOPED_TRACE(test.settings);
    const WhenDialogOpens user("Properties", [&](const DialogDriver& dialog) {
      const int items[] = {IDC_SERIAL_SPEED, IDC_SERIAL_PARITY, IDC_SERIAL_DATA_BITS, IDC_SERIAL_STOP_BITS,
                           IDC_SERIAL_FLOW_CONTROL};
      for (size_t i = 0; i < test.shown.size(); ++i) EXPECT_EQ(dialog.Text(items[i]), test.shown[i]);
      dialog.Click(IDOK);
    });
    EXPECT_EQ(CSerialPortProperties(&test.settings, &test.handshaking).DoModal(nullptr), -1);
    EXPECT_EQ(test.settings, test.written);
    EXPECT_EQ(test.handshaking, test.writtenHandshaking);
  }
}

TEST(SerialPortDialog, AFailedInitialisationLeavesItOpenAsFarAsItWasFilled) {
  const auto failure = HOOK_IMPORT(SetDlgItemTextA, [](HWND, int, LPCSTR) -> BOOL { throw std::bad_alloc(); });
  const WhenDialogOpens user("Properties", [](const DialogDriver& dialog) {
    EXPECT_THAT(dialog.ComboEntries(IDC_SERIAL_PARITY), testing::SizeIs(6));
    EXPECT_EQ(dialog.Text(IDC_SERIAL_PARITY), "");
    dialog.Click(IDCANCEL);
  });
  std::string settings = "9600,n,8,1";
  int handshaking = 0;
  EXPECT_EQ(CSerialPortProperties(&settings, &handshaking).DoModal(nullptr), 0);
}

// The hidden texts that the pointer meets on its way along the line.
std::vector<std::string> LinksAlong(std::string_view text) {
  const ClientDC dc(nullptr);
  const auto font = MakeVerdana(-11, FontStyle::kPlain);
  std::vector<std::string> links;
  for (int x = 0; x < 200; x += 2) {
    const auto link = HitTestLink(dc.Get(), font.get(), font.get(), text, {0, 0, 200, 15}, {x, 5}).value_or("-");
    if (links.empty() || links.back() != link) links.push_back(link);
  }
  return links;
}

TEST(LinkText, OnlyTheLabelsOfCompleteLinksAreHit) {
  using testing::ElementsAre;
  EXPECT_THAT(LinksAlong("x|hidden|label|y"), ElementsAre("-", "hidden", "-"));
  EXPECT_THAT(LinksAlong("|a|one||b|two| and |c|three"), ElementsAre("a", "b", "-"));
  for (const char* text : {"", "plain", "a|b", "a|b|c", "|||"}) EXPECT_THAT(LinksAlong(text), ElementsAre("-")) << text;
}

// A little inside the right end of the link's label on the line, as it shows.
std::optional<POINT> LinkLabelOn(HWND list, int index) {
  UpdateWindow(list);
  RECT line;
  ListBox_GetItemRect(list, index, &line);
  RECT client;
  GetClientRect(list, &client);
  std::optional<POINT> label;
  const ClientDC dc(list);
  for (int y = line.top; y < line.bottom; ++y) {
    for (int x = 0; x < client.right; ++x) {
      if (GetPixel(dc.Get(), x, y) == RGB(0, 0, 192)) label = {x - 2, line.top + 5};
    }
  }
  return label;
}

TEST(ReportPage, ALinkIsDrawnInBlueAndAnswersThePointer) {
  const HostWindow host(300, 120);
  ShowWindow(host.Get(), SW_SHOW);
  CTroubleShootListDialog page;
  SetWindowPos(page.Create(host.Get()), nullptr, 0, 0, 280, 80, SWP_NOZORDER | SWP_SHOWWINDOW);
  page.AddLine("R&D heading", true);
  page.AddLine("Plain |hidden|label| and a|bar");
  DialogDriver(page.Window()).Inspect("report_links");

  const HWND list = page.GetItem(IDC_REPORT_LINES);
  RECT line;
  ListBox_GetItemRect(list, 1, &line);
  EXPECT_EQ(line.bottom - line.top, PixelsOfPoints(8) + 4);
  const std::optional<POINT> label = LinkLabelOn(list, 1);
  ASSERT_TRUE(label);

  const auto showsHandAt = [&](POINT point) {
    ClientToScreen(list, &point);
    SetCursorPos(point.x, point.y);
    SendMessageA(list, WM_SETCURSOR, reinterpret_cast<WPARAM>(list), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor() == LoadHandCursor();
  };
  EXPECT_TRUE(showsHandAt(*label));
  EXPECT_FALSE(showsHandAt({2, label->y}));

  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, label->y));
  EXPECT_EQ(ListBox_GetCurSel(list), LB_ERR);
  const WhenDialogOpens user("", [](const DialogDriver& box) {
    EXPECT_EQ(box.MessageText(), "hidden");
    box.Press(VK_RETURN);
  });
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label->x, label->y));
}

TEST(ReportPage, ALineWiderThanThePageCanBeScrolledIntoView) {
  const HostWindow host(300, 120);
  ShowWindow(host.Get(), SW_SHOW);
  CTroubleShootListDialog page;
  SetWindowPos(page.Create(host.Get()), nullptr, 0, 0, 280, 80, SWP_NOZORDER | SWP_SHOWWINDOW);
  page.AddLine("short");
  const HWND list = page.GetItem(IDC_REPORT_LINES);
  EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL);

  page.AddLine("    Location: C:\\" + std::string(60, 'w') + "|far|end|");
  page.AddLine(std::string(40, 'W'), true);
  DialogDriver(page.Window()).Inspect("report_scrolled");
  EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_HSCROLL);
  EXPECT_FALSE(LinkLabelOn(list, 1));

  SendMessageA(list, WM_HSCROLL, SB_RIGHT, 0);
  const std::optional<POINT> label = LinkLabelOn(list, 1);
  ASSERT_TRUE(label);
  DialogDriver(page.Window()).Inspect("report_scrolled_right");
  const WhenDialogOpens user("", [](const DialogDriver& box) {
    EXPECT_EQ(box.MessageText(), "far");
    box.Press(VK_RETURN);
  });
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label->x, label->y));
}

}  // namespace
