#include "control/dialogs/property_dialog.h"

#include <charconv>

#include "com/automation_types.h"
#include "control/tapi/tapi_app.h"
#include "platform/text.h"
#include "resources/small_dialogs_ids.h"

namespace {

constexpr int kHighestPort = 64;
constexpr size_t kLongestNumber = 255;

constexpr const char* kParities[] = {"None", "Even", "Odd", "Mark", "Space"};
constexpr std::string_view kParityLetters = "neoms";
constexpr const char* kStopBits[] = {"1", "1.5", "2"};
constexpr const char* kDataBits[] = {"5", "6", "7", "8"};
constexpr const char* kSpeeds[] = {"110",   "300",   "1200",   "2400",   "4800",   "9600",  "19200",
                                   "38400", "57600", "115200", "230400", "460800", "921600"};

constexpr int kModemItems[] = {IDC_PROPERTY_MODEM_LABEL, IDC_PROPERTY_MODEM};
constexpr int kDirectItems[] = {
    IDC_PROPERTY_PORT_LABEL,      IDC_PROPERTY_PORT,      IDC_PROPERTY_SPEED_LABEL,  IDC_PROPERTY_SPEED,
    IDC_PROPERTY_DATA_BITS_LABEL, IDC_PROPERTY_DATA_BITS, IDC_PROPERTY_PARITY_LABEL, IDC_PROPERTY_PARITY,
    IDC_PROPERTY_STOP_BITS_LABEL, IDC_PROPERTY_STOP_BITS};

// The speed, and indices into the three lists.
struct SettingsChoices {
  int speed = 0;
  int parity = 0;
  int dataBits = -1;
  int stopBits = -1;
};

// Any of the fields may be empty.
SettingsChoices SplitSettings(std::string_view text) {
  std::vector<std::string_view> fields = Split(text, ',');
  fields.resize(4);
  SettingsChoices choices;
  std::from_chars(fields[0].begin(), fields[0].end(), choices.speed);
  const size_t parity = ToUpper(kParityLetters).find_first_of(ToUpper(fields[1].substr(0, 1)));
  if (parity != std::string::npos) choices.parity = static_cast<int>(parity);
  if (!fields[2].empty()) choices.dataBits = fields[2].front() - '5';
  if (!fields[3].empty()) choices.stopBits = fields[3] == "1.5" ? 1 : fields[3].front() == '1' ? 0 : 2;
  return choices;
}

}  // namespace

CPropertyDialog::CPropertyDialog(HWND parent, IKelComm* control, const CTapiApp* tapi)
    : CMyDialog(parent, IDD_PROPERTY), m_pControl(control), m_pTapiApp(tapi) {}

void CPropertyDialog::OnInitDialog() {
  for (int number = 1; number <= kHighestPort; ++number) AddComboString(IDC_PROPERTY_PORT, Format("COM%d", number));
  AddComboStrings(IDC_PROPERTY_PARITY, kParities);
  AddComboStrings(IDC_PROPERTY_STOP_BITS, kStopBits);
  AddComboStrings(IDC_PROPERTY_DATA_BITS, kDataBits);
  AddComboStrings(IDC_PROPERTY_SPEED, kSpeeds);
  LoadSettings();
  LoadPort();
  LoadPhoneNumber();
  LoadModems();
}

void CPropertyDialog::OnCommand(UINT code, UINT id) {
  if (code != BN_CLICKED) return;
  if (id == IDOK) {
    Apply();
    EndDlg(kAccepted);
  } else if (id == IDCANCEL) {
    EndDlg(kCancelled);
  } else if (id == IDC_PROPERTY_DIRECT || id == IDC_PROPERTY_DIAL) {
    // By its state, because a radio button also reports a click when it merely gets the focus.
    ShowConnectionControls(IsButtonChecked(IDC_PROPERTY_DIRECT));
  }
}

void CPropertyDialog::ShowConnectionControls(bool isDirect) const {
  for (const int id : kModemItems) ShowItem(id, !isDirect);
  for (const int id : kDirectItems) ShowItem(id, isDirect);
}

void CPropertyDialog::LoadSettings() const {
  Bstr settings;
  m_pControl->get_Settings(settings.Put());
  const SettingsChoices choices = SplitSettings(settings.Ansi());
  SetItemInt(IDC_PROPERTY_SPEED, choices.speed);
  SetComboSel(IDC_PROPERTY_PARITY, choices.parity);
  SetComboSel(IDC_PROPERTY_DATA_BITS, choices.dataBits);
  SetComboSel(IDC_PROPERTY_STOP_BITS, choices.stopBits);
}

void CPropertyDialog::LoadPort() const {
  Variant port;
  m_pControl->get_CommPort(port.Put());
  if (port.vt == VT_BSTR) {
    SelectComboPrefix(IDC_PROPERTY_PORT, AnsiTextOf(port.bstrVal));
  } else {
    SetComboSel(IDC_PROPERTY_PORT, AsLong(port).value_or(0) - 1);
  }
}

void CPropertyDialog::LoadPhoneNumber() const {
  Bstr number;
  m_pControl->get_PhoneNumber(number.Put());
  const bool isDirect = number.Wide().empty();
  SetItemText(IDC_PROPERTY_NUMBER, number.Ansi());
  CheckButton(IDC_PROPERTY_DIRECT, isDirect);
  CheckButton(IDC_PROPERTY_DIAL, !isDirect);
  ShowConnectionControls(isDirect);
}

void CPropertyDialog::LoadModems() const {
  const std::vector<std::string> names = m_pTapiApp->GetDataModemNames();
  if (names.empty()) return;
  for (const std::string& name : names) AddComboString(IDC_PROPERTY_MODEM, name);
  LONG index = 0;
  m_pControl->get_ModemIndex(&index);
  SetComboSel(IDC_PROPERTY_MODEM, index);
}

void CPropertyDialog::Apply() const {
  // A list without a selection gives an empty field, which stands for the usual value.
  const int parity = GetComboSel(IDC_PROPERTY_PARITY);
  const std::string settings = Format(
      "%d,%s,%s,%s", GetItemInt(IDC_PROPERTY_SPEED), parity < 0 ? "" : std::string(1, kParityLetters[parity]).c_str(),
      GetItemText(IDC_PROPERTY_DATA_BITS).c_str(), GetItemText(IDC_PROPERTY_STOP_BITS).c_str());
  const std::string port = GetItemText(IDC_PROPERTY_PORT);
  const std::string number =
      IsButtonChecked(IDC_PROPERTY_DIRECT) ? "" : GetItemText(IDC_PROPERTY_NUMBER, kLongestNumber);
  const int modem = GetComboSel(IDC_PROPERTY_MODEM);

  m_pControl->put_Settings(Bstr(settings).Get());
  m_pControl->put_CommPort(Variant(Bstr(port)));
  m_pControl->put_PhoneNumber(Bstr(number).Get());
  m_pControl->put_ModemIndex(modem);
}
