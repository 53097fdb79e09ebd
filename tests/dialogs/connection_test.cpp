#include "dialogs/dialogs_fixture.h"
#include "resources/connection_dialogs_ids.h"

using testing::ElementsAre;

namespace {

constexpr int kPropertiesButton = 2010;

class ConnectionDialog : public DialogsTest {
 protected:
  ConnectionDialog() {
    // An identifier need not be its country's dialling code, and may be another's.
    telephony->countries.push_back({6101, 61, "Cocos (Keeling) Islands"});
    telephony->countries.push_back({7, 73, "Identifier Seven"});
    telephony->countries.push_back({705, 7, "Kazakhstan"});
    Set("CommPort", kDeskModem);
  }

  bool Edit(const Drive& drive) {
    const WhenDialogOpens user("Properties", drive);
    return Flag("PropertiesDialog");
  }

  static void Configure(const DialogDriver& dialog, const Drive& drive) {
    const WhenDialogOpens user("Properties", drive);
    dialog.Click(IDC_CONNECTION_CONFIGURE);
  }

  // Of the country, the area code, the number and the check box.
  static std::vector<bool> Enabled(const DialogDriver& dialog) {
    return {dialog.IsEnabled(IDC_CONNECTION_COUNTRY), dialog.IsEnabled(IDC_CONNECTION_AREA_CODE),
            dialog.IsEnabled(IDC_CONNECTION_NUMBER), dialog.IsEnabled(IDC_CONNECTION_USE_AREA_CODE)};
  }
};

TEST_F(ConnectionDialog, FromTheToolbarSetsUpAModemCall) {
  Host();
  Set("CommPort", "com7");
  Set("Settings", "1200,e,7,1");
  Set("Handshaking", Handshaking_Both);
  const WhenDialogOpens user("Properties", [&](const DialogDriver& dialog) {
    EXPECT_FALSE(IsWindowEnabled(host->Form()));
    EXPECT_THAT(dialog.ComboEntries(IDC_CONNECTION_DEVICE),
                ElementsAre("COM33", "COM7", "COM9", kDeskModem, kRackModem));
    EXPECT_EQ(dialog.Text(IDC_CONNECTION_DEVICE), "COM7");
    EXPECT_THAT(Enabled(dialog), ElementsAre(false, false, false, false));
    EXPECT_TRUE(dialog.HasFocus(IDOK));

    dialog.Choose(IDC_CONNECTION_DEVICE, kDeskModem);
    EXPECT_THAT(Enabled(dialog), ElementsAre(false, false, true, true));
    dialog.Click(IDC_CONNECTION_USE_AREA_CODE);
    EXPECT_THAT(Enabled(dialog), ElementsAre(true, true, true, true));
    dialog.Choose(IDC_CONNECTION_COUNTRY, "Cocos (Keeling) Islands (61)");
    dialog.Type(IDC_CONNECTION_AREA_CODE, "8");
    dialog.Type(IDC_CONNECTION_NUMBER, "5550 1234");
    dialog.Inspect("connection");

    dialog.Click(IDC_CONNECTION_CONFIGURE);
    EXPECT_THAT(telephony->configDialogs, ElementsAre(std::pair(DWORD{kDeskDevice}, dialog.Window())));
    dialog.Click(IDOK);
  });
  host->ClickButton(kPropertiesButton);
  EXPECT_EQ(Text("PhoneNumber"), "+61 (8) 5550 1234");
  EXPECT_EQ(host->StatusText(1), kDeskModem);
  EXPECT_EQ(Text("Settings"), ",,,");
  EXPECT_EQ(Number("Handshaking"), Handshaking_Default);
}

TEST_F(ConnectionDialog, ShowsANumberInItsPartsAndOkLeavesItAsItWas) {
  telephony->currentLocation = 7;
  const struct {
    std::string stored, country, area, number;
  } cases[] = {
      {"", "United Kingdom (44)", "20", ""},
      {"555 0100", "United Kingdom (44)", "20", "555 0100"},
      {"+1 (425) 555 0100", "United States (1)", "425", "555 0100"},
      {"+ 7( 727 )555", "Kazakhstan (7)", "727", "555"},
      {"+44 20 7946", "United Kingdom (44)", "", "20 7946"},
      {"+999 (1) 2", "", "1", "2"},
      {"+61 (" + std::string(200, '8') + ") " + std::string(300, '5'), "Cocos (Keeling) Islands (61)",
       std::string(200, '8'), std::string(300, '5')},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.stored);
    Set("PhoneNumber", test.stored);
    EXPECT_TRUE(Edit([&](const DialogDriver& dialog) {
      const bool isCanonical = test.stored.starts_with('+');
      EXPECT_EQ(dialog.IsChecked(IDC_CONNECTION_USE_AREA_CODE), isCanonical);
      EXPECT_TRUE(dialog.HasFocus(isCanonical ? IDC_CONNECTION_COUNTRY : IDC_CONNECTION_NUMBER));
      EXPECT_EQ(dialog.Text(IDC_CONNECTION_COUNTRY), test.country);
      EXPECT_EQ(dialog.Text(IDC_CONNECTION_AREA_CODE), test.area);
      EXPECT_EQ(dialog.Text(IDC_CONNECTION_NUMBER), test.number);
      dialog.Press(VK_RETURN);
    }));
    EXPECT_EQ(Text("PhoneNumber"), test.stored);
  }
}

TEST_F(ConnectionDialog, AnEditedNumberKeepsItsOtherParts) {
  const struct {
    std::string stored, typed, written;
  } cases[] = {{"+999 (1) 2", "3", "+999 (1) 3"},
               {"+44 20 7946", "20 7947", "+44 20 7947"},
               {"1", std::string(300, '5'), std::string(127, '5')}};
  for (const auto& test : cases) {
    Set("PhoneNumber", test.stored);
    Edit([&](const DialogDriver& dialog) {
      dialog.Type(IDC_CONNECTION_NUMBER, test.typed);
      dialog.Click(IDOK);
    });
    EXPECT_EQ(Text("PhoneNumber"), test.written);
  }
}

TEST_F(ConnectionDialog, APortsConfigurationReachesTheControlOnlyThroughBothOks) {
  Set("Settings", "9600,n,8,1");
  Set("Handshaking", Handshaking_None);
  const auto configure = [&](int innerButton, int outerButton) {
    return Edit([&](const DialogDriver& dialog) {
      dialog.Choose(IDC_CONNECTION_DEVICE, "COM9");
      Configure(dialog, [&](const DialogDriver& port) {
        EXPECT_FALSE(IsWindowEnabled(dialog.Window()));
        EXPECT_EQ(port.Text(IDC_SERIAL_SPEED), "9600");
        port.Type(IDC_SERIAL_SPEED, "31250");
        port.Choose(IDC_SERIAL_PARITY, "Odd");
        port.Choose(IDC_SERIAL_FLOW_CONTROL, "Hardware");
        if (innerButton == outerButton) port.Inspect("serial_port");
        port.Click(innerButton);
      });
      dialog.Click(outerButton);
    });
  };
  const auto state = [&] { return Text("CommPort") + " " + Text("Settings") + " " + Text("Handshaking"); };

  EXPECT_FALSE(configure(IDOK, IDCANCEL));
  EXPECT_EQ(state(), std::string(kDeskModem) + " 9600,n,8,1 0");
  EXPECT_TRUE(configure(IDCANCEL, IDOK));
  EXPECT_EQ(state(), "COM9 9600,n,8,1 0");
  EXPECT_TRUE(configure(IDOK, IDOK));
  EXPECT_EQ(state(), "COM9 31250,o,8,1 2");
}

// A port that is not plugged in is not listed, and stays the control's port unless the user chooses another.
TEST_F(ConnectionDialog, OkKeepsAStoredPortThatIsNotListed) {
  for (const std::string port : {"COM4", "Unplugged Modem"}) {
    Set("CommPort", port);
    Set("Settings", "9600,n,8,1");
    Set("Handshaking", Handshaking_None);
    EXPECT_TRUE(Edit([&](const DialogDriver& dialog) {
      EXPECT_EQ(dialog.Text(IDC_CONNECTION_DEVICE), "");
      if (port == "COM4") dialog.Inspect("connection_unlisted_port");
      dialog.Click(IDOK);
    }));
    EXPECT_EQ(Text("CommPort") + " " + Text("Settings") + " " + Text("Handshaking"), port + " 9600,n,8,1 0");
  }
}

TEST_F(ConnectionDialog, RestoreDefaultsEmptiesEveryField) {
  Set("CommPort", "COM7");
  Set("Settings", "300,e,7,2");
  Set("Handshaking", Handshaking_Both);
  Command(CommCommand_Properties, "Properties", [](const DialogDriver& dialog) {
    Configure(dialog, [](const DialogDriver& port) {
      port.Click(IDC_SERIAL_DEFAULTS);
      EXPECT_EQ(port.Text(IDC_SERIAL_SPEED), "(default)");
      port.Click(IDOK);
    });
    dialog.Click(IDOK);
  });
  EXPECT_EQ(Text("Settings"), ",,,");
  EXPECT_EQ(Number("Handshaking"), -1);
}

}  // namespace
