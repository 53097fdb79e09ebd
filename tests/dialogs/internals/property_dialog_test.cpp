/*
 * Opens the control's property dialog modally, plays its user through a driver, and reads the
 * outcome back from the control. The driver is set up before DoModal, which blocks until the
 * dialog ends, so checks of what the dialog shows run inside the callback and checks of what it
 * stored run after Show returns. State folds port, settings, phone number and modem index into one
 * string for the latter.
 */
#include "control/dialogs/property_dialog.h"

#include "control/kel_comm_ctl.h"
#include "resources/small_dialogs_ids.h"
#include "rig/dialog_driver.h"
#include "rig/fake_telephony.h"

namespace {

class PropertyDialog : public testing::Test {
 protected:
  int Show(const std::function<void(const DialogDriver&)>& drive) {
    const WhenDialogOpens user("Properties", drive);
    return CPropertyDialog(nullptr, m_control.Get(), &m_control->Telephony()).DoModal();
  }

  std::string State() const {
    const StoredProperties& stored = m_control->Stored();
    return m_control->PortName() + " " + stored.Settings.Ansi() + " [" + stored.PhoneNumber.Ansi() + "] " +
           std::to_string(stored.ModemIndex);
  }

  // Members are built in this order and destroyed in reverse, so the control is released while the
  // apartment and the fake telephony still exist.
  const ComApartment m_apartment;
  const int m_isInitialised = InitKelCommObjects();
  const FakeTelephony m_telephony;
  const ComPtr<CKelCommCtl> m_control = CreateObject<CKelCommCtl>();
};

TEST_F(PropertyDialog, EditsADirectConnection) {
  // An empty parity shows as None and is written as n. Four data bits show as blank, and OK writes
  // the blank back: "1200,n,4,1" becomes "1200,n,,1".
  const struct {
    const char *settings, *shown, *written;
  } cases[] = {{"9600,E,7,2", "9600 Even 7 2", "COM12 9600,e,7,2 [] 0"},
               {"300,s,5,1.5", "300 Space 5 1.5", "COM12 300,s,5,1.5 [] 0"},
               {"2400,,7,2", "2400 None 7 2", "COM12 2400,n,7,2 [] 0"},
               {"1200,n,4,1", "1200 None  1", "COM12 1200,n,,1 [] 0"}};
  m_control->put_CommPort(Variant(12));
  for (const auto& test : cases) {
    m_control->put_Settings(Bstr(test.settings).Get());
    const int result = Show([&](const DialogDriver& dialog) {
      EXPECT_EQ(dialog.Text(IDC_PROPERTY_SPEED) + " " + dialog.Text(IDC_PROPERTY_PARITY) + " " +
                    dialog.Text(IDC_PROPERTY_DATA_BITS) + " " + dialog.Text(IDC_PROPERTY_STOP_BITS),
                test.shown);
      EXPECT_TRUE(dialog.IsChecked(IDC_PROPERTY_DIRECT));
      EXPECT_FALSE(dialog.IsShown(IDC_PROPERTY_MODEM));
      if (&test == cases) dialog.Inspect("property_direct");
      // The empty brackets in each expected state show that OK drops this number for a direct
      // connection.
      dialog.Type(IDC_PROPERTY_NUMBER, "not used");
      dialog.Click(IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(State(), test.written);
  }
}

TEST_F(PropertyDialog, EditsAModemCall) {
  m_control->put_CommPort(Variant(1));
  m_control->put_Settings(Bstr("9600,n,8,1").Get());
  const auto chooseModem = [&](int button) {
    return Show([&](const DialogDriver& dialog) {
      dialog.Click(IDC_PROPERTY_DIAL);
      EXPECT_FALSE(dialog.IsShown(IDC_PROPERTY_PORT));
      dialog.Type(IDC_PROPERTY_NUMBER, "555 0100");
      if (button == IDOK) dialog.Inspect("property_modem");
      dialog.Choose(IDC_PROPERTY_MODEM, kRackModem);
      dialog.Click(button);
    });
  };
  // Cancel comes first, while nothing is stored yet, so anything it wrote would show in the next
  // check.
  EXPECT_EQ(chooseModem(IDCANCEL), 0);
  EXPECT_EQ(State(), "COM1 9600,n,8,1 [] 0");
  EXPECT_EQ(chooseModem(IDOK), 1);
  EXPECT_EQ(State(), "COM1 9600,n,8,1 [555 0100] 1");

  Show([](const DialogDriver& dialog) {
    EXPECT_TRUE(dialog.IsChecked(IDC_PROPERTY_DIAL));
    EXPECT_TRUE(dialog.IsShown(IDC_PROPERTY_MODEM));
    EXPECT_EQ(dialog.Text(IDC_PROPERTY_MODEM), kRackModem);
    dialog.Press(VK_ESCAPE);
  });
}

}  // namespace
