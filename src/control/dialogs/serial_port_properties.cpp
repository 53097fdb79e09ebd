#include "control/dialogs/serial_port_properties.h"

#include <algorithm>

#include "portwright.h"
#include "resources/connection_dialogs_ids.h"

namespace {

constexpr size_t kLongestField = 255;

// The first entry of every list.
constexpr char kDefault[] = "(default)";

constexpr const char* kSpeeds[] = {"110",   "300",   "600",   "1200",  "2400",   "4800",   "9600",   "14400",
                                   "19200", "28800", "38400", "57600", "115200", "230400", "460800", "921600"};
constexpr const char* kParities[] = {"None", "Odd", "Even", "Mark", "Space"};
constexpr const char* kStopBits[] = {"1", "1.5", "2"};
constexpr const char* kDataBits[] = {"5", "6", "7", "8"};
constexpr const char* kFlowControls[] = {"None", "Hardware", "Xon/Xoff", "Both"};

constexpr struct {
  int id;
  std::span<const char* const> entries;
} kLists[] = {{IDC_SERIAL_SPEED, kSpeeds},
              {IDC_SERIAL_PARITY, kParities},
              {IDC_SERIAL_STOP_BITS, kStopBits},
              {IDC_SERIAL_DATA_BITS, kDataBits},
              {IDC_SERIAL_FLOW_CONTROL, kFlowControls}};

// By the entries of the flow-control list.
constexpr int kHandshakings[] = {-1, PW_HANDSHAKE_NONE, PW_HANDSHAKE_RTSCTS, PW_HANDSHAKE_XONXOFF,
                                 PW_HANDSHAKE_RTSCTS | PW_HANDSHAKE_XONXOFF};

// Takes the field, and the comma after it, from the text.
std::string NextSettingsField(std::string_view& text) {
  const std::string_view field = text.substr(0, text.find(','));
  text.remove_prefix(std::min(field.size() + 1, text.size()));
  return std::string(field);
}

}  // namespace

CSerialPortProperties::CSerialPortProperties(std::string* settings, int* handshaking)
    : TabbedDialog(IDD_SERIAL_PORT, "Exception in CSerialPortProperties::OnInitDialog:"),
      m_pszSettings(settings),
      m_pnHandshaking(handshaking) {}

void CSerialPortProperties::OnInitDialog() {
  m_stage = "Initializing tab";
  InsertTab();

  m_stage = "Initializing combobox";
  for (const auto& [id, entries] : kLists) {
    AddComboString(id, kDefault);
    AddComboStrings(id, entries);
  }

  m_stage = "Settings";
  std::string_view settings = *m_pszSettings;
  const std::string speed = NextSettingsField(settings);
  SetItemText(IDC_SERIAL_SPEED, speed.empty() ? kDefault : speed);
  SelectField(IDC_SERIAL_PARITY, NextSettingsField(settings));
  SelectField(IDC_SERIAL_DATA_BITS, NextSettingsField(settings));
  SelectField(IDC_SERIAL_STOP_BITS, std::string(settings));
  const auto* const found = std::ranges::find(kHandshakings, *m_pnHandshaking);
  SetComboSel(IDC_SERIAL_FLOW_CONTROL, found == std::end(kHandshakings) ? 0 : found - kHandshakings);
}

void CSerialPortProperties::OnCommand(UINT code, UINT id) {
  if (id == IDOK) {
    OnOK();
  } else if (id == IDCANCEL) {
    OnCancel();
  } else if (id == IDC_SERIAL_DEFAULTS && code == BN_CLICKED) {
    OnRestoreDefaults();
  }
}

void CSerialPortProperties::OnOK() {
  *m_pszSettings = ChosenField(IDC_SERIAL_SPEED) + "," + ChosenField(IDC_SERIAL_PARITY).substr(0, 1) + "," +
                   ChosenField(IDC_SERIAL_DATA_BITS) + "," + ChosenField(IDC_SERIAL_STOP_BITS);
  *m_pnHandshaking = kHandshakings[std::max(GetComboSel(IDC_SERIAL_FLOW_CONTROL), 0)];
  EndDlg(-1);
}

void CSerialPortProperties::OnRestoreDefaults() {
  for (const auto& list : kLists) SetComboSel(list.id, 0);
}

void CSerialPortProperties::SelectField(int id, const std::string& field) const {
  SelectComboPrefix(id, field.empty() ? kDefault : field, 0);
}

std::string CSerialPortProperties::ChosenField(int id) const {
  const std::string text = GetItemText(id, kLongestField);
  return text.starts_with('(') ? "" : text;
}
