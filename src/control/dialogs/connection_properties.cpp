#include "control/dialogs/connection_properties.h"

#include "control/dialogs/phone_number.h"
#include "control/dialogs/serial_port_properties.h"
#include "control/kel_comm_ctl.h"
#include "resources/connection_dialogs_ids.h"

namespace {

constexpr size_t kLongestNumber = 127;
constexpr size_t kLongestAreaCode = 19;
constexpr int kUsualCountryCode = 1;

}  // namespace

CConnectionProperties::CConnectionProperties(CKelCommCtl* control)
    : TabbedDialog(IDD_CONNECTION, "Exception in CConnectionProperties::InitDialog"),
      m_pControl(control),
      m_szSettings(control->Stored().Settings.Ansi()),
      m_nHandshaking(control->Stored().Handshaking),
      m_storedNumber(control->Stored().PhoneNumber.Ansi()) {}

void CConnectionProperties::InitDialog() {
  InsertTab();
  m_stage = "Adding modems";
  m_pControl->FillPortCombo(GetItem(IDC_CONNECTION_DEVICE));
  m_stage = "Adding Countries";
  m_pControl->Telephony().AddCountriesToCombo(GetItem(IDC_CONNECTION_COUNTRY));
  m_stage = "Parsing phone number";
  auto [countryCode, areaCode, number] = ParseCanonicalNumber(m_storedNumber);

  m_stage = "Getting current location";
  DWORD countryId = countryCode.value_or(0);
  if (!countryCode) m_pControl->Telephony().GetCurrentLocationCountryIDAndAreaCode(countryId, areaCode);
  SetItemText(IDC_CONNECTION_AREA_CODE, areaCode);

  // Of countries that share a dialling code, the largest has it for its identifier too.
  m_stage = "Adding countries to combo box";
  const int country = FindCountry(countryCode, countryId);
  SetComboSel(IDC_CONNECTION_COUNTRY, country < 0 && countryCode ? FindCountry(countryCode, {}) : country);

  m_stage = "General init";
  const auto portName = reinterpret_cast<LPARAM>(m_pControl->PortName().c_str());
  SetComboSel(IDC_CONNECTION_DEVICE, SendItemMessage(IDC_CONNECTION_DEVICE, CB_FINDSTRINGEXACT, -1, portName));
  SetItemText(IDC_CONNECTION_NUMBER, number);
  SendItemMessage(IDC_CONNECTION_NUMBER, EM_LIMITTEXT, kLongestNumber);
  SendItemMessage(IDC_CONNECTION_AREA_CODE, EM_LIMITTEXT, kLongestAreaCode);
  CheckButton(IDC_CONNECTION_USE_AREA_CODE, countryCode.has_value());
  m_shownAtFirst = ShownNumber();

  m_stage = "OnClickedUseAreaCode";
  OnClickedUseAreaCode();
  m_stage = "OnSelEndOK";
  OnSelEndOK();
  const int first = countryCode ? IDC_CONNECTION_COUNTRY : IDC_CONNECTION_NUMBER;
  if (IsWindowEnabled(GetItem(first))) FocusItem(first);
}

void CConnectionProperties::OnCommand(UINT code, UINT id) {
  if (id == IDOK) {
    OnOK();
  } else if (id == IDCANCEL) {
    OnCancel();
  } else if (id == IDC_CONNECTION_USE_AREA_CODE && code == BN_CLICKED) {
    OnClickedUseAreaCode();
  } else if (id == IDC_CONNECTION_DEVICE && code == CBN_SELENDOK) {
    OnSelEndOK();
  } else if (id == IDC_CONNECTION_CONFIGURE && code == BN_CLICKED) {
    OnClickedConfigure();
  }
}

void CConnectionProperties::OnOK() {
  // All is read first: a setter may reach the host, which may destroy this window.
  const bool isModem = ChosenModem() != CTapiApp::kNoDevice;
  // A port that is not listed, an unplugged one say, selects nothing; an empty name would stand for the first modem.
  const bool isChosen = GetComboSel(IDC_CONNECTION_DEVICE) >= 0;
  const std::string device = isChosen ? GetItemText(IDC_CONNECTION_DEVICE) : m_pControl->PortName();
  // Not every number survives being taken apart and put together, so one that the user left alone stays as it is.
  const std::string shown = ShownNumber();
  const std::string& number = shown == m_shownAtFirst ? m_storedNumber : shown;

  m_pControl->put_Settings(Bstr(isModem ? "" : m_szSettings).Get());
  m_pControl->put_Handshaking(isModem ? Handshaking_Default : static_cast<Handshaking>(m_nHandshaking));
  m_pControl->put_CommPort(Variant(Bstr(device)));
  m_pControl->put_PhoneNumber(Bstr(number).Get());
  EndDlg(IDOK);
}

void CConnectionProperties::OnClickedUseAreaCode() const {
  EnableCountryAndArea(IsButtonChecked(IDC_CONNECTION_USE_AREA_CODE));
}

void CConnectionProperties::OnSelEndOK() const {
  const bool isModem = ChosenModem() != CTapiApp::kNoDevice;
  EnableCountryAndArea(isModem && IsButtonChecked(IDC_CONNECTION_USE_AREA_CODE));
  EnableItem(IDC_CONNECTION_NUMBER, isModem);
  EnableItem(IDC_CONNECTION_USE_AREA_CODE, isModem);
}

void CConnectionProperties::OnClickedConfigure() {
  if (const DWORD modem = ChosenModem(); modem != CTapiApp::kNoDevice) {
    m_pControl->Telephony().ShowConfigDialog(modem, Window());
  } else {
    CSerialPortProperties(&m_szSettings, &m_nHandshaking).DoModal(Window());
  }
}

int CConnectionProperties::FindCountry(std::optional<int> diallingCode, std::optional<DWORD> id) const {
  const int count = SendItemMessage(IDC_CONNECTION_COUNTRY, CB_GETCOUNT);
  for (int index = 0; index < count; ++index) {
    if (id && id != static_cast<DWORD>(SendItemMessage(IDC_CONNECTION_COUNTRY, CB_GETITEMDATA, index))) continue;
    if (!diallingCode || diallingCode == DiallingCodeOf(GetComboEntry(IDC_CONNECTION_COUNTRY, index))) return index;
  }
  return -1;
}

void CConnectionProperties::EnableCountryAndArea(bool enabled) const {
  EnableItem(IDC_CONNECTION_COUNTRY, enabled);
  EnableItem(IDC_CONNECTION_AREA_CODE, enabled);
}

DWORD CConnectionProperties::ChosenModem() const {
  return m_pControl->Telephony().FindModem(GetComboEntry(IDC_CONNECTION_DEVICE, GetComboSel(IDC_CONNECTION_DEVICE)));
}

std::string CConnectionProperties::ShownNumber() const {
  std::string number = GetItemText(IDC_CONNECTION_NUMBER, kLongestNumber);
  if (!IsButtonChecked(IDC_CONNECTION_USE_AREA_CODE)) return number;
  // A code that the list lacks selects nothing, and is kept.
  const int storedCode = ParseCanonicalNumber(m_storedNumber).countryCode.value_or(kUsualCountryCode);
  return ComposeNumber({DiallingCodeOf(GetItemText(IDC_CONNECTION_COUNTRY)).value_or(storedCode),
                        GetItemText(IDC_CONNECTION_AREA_CODE, kLongestAreaCode), number});
}
