#include "com/automation_types.h"
#include "control/pages/pages.h"
#include "platform/format.h"
#include "resources/property_pages_ids.h"

namespace {

constexpr int kListedPorts = 63;
constexpr size_t kLongestSettingsField = 259;
constexpr size_t kLongestPortName = 1023;
constexpr size_t kLongestSpeed = 24;
constexpr size_t kLongestChoice = 9;
constexpr size_t kLongestThreshold = 255;

constexpr const char* kSpeeds[] = {"",      "110",   "300",   "1200",   "2400",   "4800",   "9600",
                                   "19200", "38400", "57600", "115200", "230400", "460800", "921600"};
constexpr const char* kParities[] = {"", "None", "Even", "Odd", "Mark", "Space"};
constexpr const char* kDataBits[] = {"", "5", "6", "7", "8"};
constexpr const char* kStopBits[] = {"", "1", "2", "1.5"};

}  // namespace

CPropCommunications::CPropCommunications()
    : ControlPage({"CPropCommunications", IDD_COMMUNICATIONS_PAGE, IDS_COMMUNICATIONS_TITLE,
                   IDS_COMMUNICATIONS_HELP_FILE, IDS_COMMUNICATIONS_DOC}) {}

void CPropCommunications::OnInitDialog() {
  // In these two, an entry's index is the port's number or the character's code.
  AddComboString(IDC_COMMUNICATIONS_PORT, "");
  for (int port = 1; port <= kListedPorts; ++port) AddComboString(IDC_COMMUNICATIONS_PORT, Format("COM%d", port));
  AddComboString(IDC_COMMUNICATIONS_REPLACEMENT, "");
  for (int code = 1; code <= UCHAR_MAX; ++code) {
    AddComboString(IDC_COMMUNICATIONS_REPLACEMENT,
                   code < ' ' ? Format("Chr(%d)", code) : Format("Chr(%d) - '%c'", code, code));
  }
  AddComboStrings(IDC_COMMUNICATIONS_SPEED, kSpeeds);
  AddComboStrings(IDC_COMMUNICATIONS_PARITY, kParities);
  AddComboStrings(IDC_COMMUNICATIONS_DATA_BITS, kDataBits);
  AddComboStrings(IDC_COMMUNICATIONS_STOP_BITS, kStopBits);
}

void CPropCommunications::Read(IKelComm& control) {
  ReadPort(control);
  ReadSettings(control);
  SetItemInt(IDC_COMMUNICATIONS_IN_BUFFER, ValueOf(control, &IKelComm::get_InBufferSize));
  SetItemInt(IDC_COMMUNICATIONS_OUT_BUFFER, ValueOf(control, &IKelComm::get_OutBufferSize));
  CheckButton(IDC_COMMUNICATIONS_ON_COMM, ValueOf(control, &IKelComm::get_IgnoreOnComm) == VARIANT_FALSE);

  const long threshold = ValueOf(control, &IKelComm::get_RThreshold);
  SetItemText(IDC_COMMUNICATIONS_THRESHOLD, threshold > 0 ? std::to_string(threshold) : "");
  CheckButton(IDC_COMMUNICATIONS_RECEIVE_EVENT, threshold > 0);

  const auto replacement = static_cast<unsigned char>(TextOf(control, &IKelComm::get_ParityReplace)[0]);
  SetComboSel(IDC_COMMUNICATIONS_REPLACEMENT, replacement);
  CheckButton(IDC_COMMUNICATIONS_REPLACE, replacement != 0);

  UpdateParityReplace();
  UpdateReceiveThreshold();
}

void CPropCommunications::ReadPort(IKelComm& control) const {
  Variant port;
  control.get_CommPort(port.Put());
  if (port.vt == VT_BSTR) {
    SetItemText(IDC_COMMUNICATIONS_PORT, AnsiTextOf(port.bstrVal));
  } else {
    SetComboSel(IDC_COMMUNICATIONS_PORT, AsLong(port).value_or(0));
  }
}

void CPropCommunications::ReadSettings(IKelComm& control) const {
  const std::string settings = TextOf(control, &IKelComm::get_Settings);
  std::vector<std::string_view> fields = Split(settings, ',');
  fields.resize(4);
  const auto field = [&](size_t index) { return std::string(fields[index].substr(0, kLongestSettingsField)); };
  const auto select = [&](int id, const std::string& text) {
    text.empty() ? SetComboSel(id, 0) : SelectComboPrefix(id, text, 0);
  };
  SetItemText(IDC_COMMUNICATIONS_SPEED, field(0));
  select(IDC_COMMUNICATIONS_PARITY, field(1));
  select(IDC_COMMUNICATIONS_DATA_BITS, field(2));
  select(IDC_COMMUNICATIONS_STOP_BITS, field(3));
}

void CPropCommunications::Write(IKelComm& control) {
  const auto unsignedIn = [&](int id) { return static_cast<long>(GetDlgItemInt(Window(), id, nullptr, FALSE)); };
  control.put_Settings(Bstr(ChosenSettings()).Get());
  control.put_CommPort(Variant(Bstr(GetItemText(IDC_COMMUNICATIONS_PORT, kLongestPortName))));
  control.put_InBufferSize(unsignedIn(IDC_COMMUNICATIONS_IN_BUFFER));
  control.put_OutBufferSize(unsignedIn(IDC_COMMUNICATIONS_OUT_BUFFER));
  control.put_RThreshold(GetItemInt(IDC_COMMUNICATIONS_THRESHOLD));
  control.put_IgnoreOnComm(!IsButtonChecked(IDC_COMMUNICATIONS_ON_COMM));
  control.put_ParityReplace(Bstr(ChosenReplacement()).Get());
}

std::string CPropCommunications::ChosenSettings() const {
  return Format("%s,%s,%s,%s", GetItemText(IDC_COMMUNICATIONS_SPEED, kLongestSpeed).c_str(),
                GetItemText(IDC_COMMUNICATIONS_PARITY, kLongestChoice).substr(0, 1).c_str(),
                GetItemText(IDC_COMMUNICATIONS_DATA_BITS, kLongestChoice).c_str(),
                GetItemText(IDC_COMMUNICATIONS_STOP_BITS, kLongestChoice).c_str());
}

std::string CPropCommunications::ChosenReplacement() const {
  const int code = GetComboSel(IDC_COMMUNICATIONS_REPLACEMENT);
  return IsButtonChecked(IDC_COMMUNICATIONS_REPLACE) && code > 0 ? std::string(1, static_cast<char>(code)) : "";
}

void CPropCommunications::OnItemChanged(int id) {
  if (id == IDC_COMMUNICATIONS_REPLACE) UpdateParityReplace();
  if (id == IDC_COMMUNICATIONS_RECEIVE_EVENT) UpdateReceiveThreshold();
}

void CPropCommunications::UpdateParityReplace() const {
  EnableItem(IDC_COMMUNICATIONS_REPLACEMENT, IsButtonChecked(IDC_COMMUNICATIONS_REPLACE));
}

void CPropCommunications::UpdateReceiveThreshold() const {
  const bool isWanted = IsButtonChecked(IDC_COMMUNICATIONS_RECEIVE_EVENT);
  const std::string threshold = GetItemText(IDC_COMMUNICATIONS_THRESHOLD, kLongestThreshold);
  EnableItem(IDC_COMMUNICATIONS_THRESHOLD, isWanted);
  SetItemText(IDC_COMMUNICATIONS_THRESHOLD, !isWanted ? "" : threshold.empty() ? "1" : threshold);
}
