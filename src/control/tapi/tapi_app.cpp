// The wrapper's life, and its devices.
#include "control/tapi/tapi_app.h"

#include "control/tapi/tapi_block.h"
#include "platform/debug_report.h"
#include "platform/format.h"

namespace {

constexpr DWORD kLowestVersion = 0x00010004;
constexpr DWORD kImplausibleDeviceCount = 999;
constexpr char kConfigClass[] = "COMM";

TapiBlock<LINEDEVCAPS> ReadCapabilities(HLINEAPP application, DWORD device, DWORD version) {
  return TapiBlock<LINEDEVCAPS>(
      [&](LINEDEVCAPS* capabilities) { return lineGetDevCapsA(application, device, version, 0, capabilities); });
}

std::string LettersOf(std::string_view bytes) {
  std::string letters;
  for (const unsigned char byte : bytes)
    letters += {static_cast<char>('A' + byte / 16), static_cast<char>('A' + byte % 16)};
  return letters;
}

// Empty for a text with anything but the sixteen letters: the driver would take the garbage for its settings.
std::string BytesOfLetters(std::string_view letters) {
  std::string bytes;
  for (; letters.size() >= 2; letters.remove_prefix(2)) {
    const unsigned high = letters[0] - 'A';
    const unsigned low = letters[1] - 'A';
    if (high >= 16 || low >= 16) return {};
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

}  // namespace

CTapiApp::CTapiApp(TapiOwner& owner) : m_pControl(&owner) {
  m_bDisabled = !TracedOr(false, "CTapiApp", [&] { return Initialise(); });
}

CTapiApp::~CTapiApp() { Shutdown(); }

bool CTapiApp::Initialise() {
  LINEINITIALIZEEXPARAMS InitParams{};
  InitParams.dwTotalSize = sizeof InitParams;
  InitParams.dwOptions = LINEINITIALIZEEXOPTION_USEEVENT;
  m_lLastError =
      lineInitializeExA(&m_hLineApp, nullptr, nullptr, "Portwright", &m_cDevices, &m_dwAPIVersion, &InitParams);
  if (m_lLastError != 0) {
    m_hLineApp = m_cDevices = 0;
    TracelyTrace("lineInitializeEx failed\n");
    return false;
  }
  for (DWORD device = 0; device < m_cDevices; ++device) TracelyTrace(IsDataModem(device) ? "Data\r" : "Voice\n");
  m_hTapiEvent = InitParams.Handles.hEvent;
  // Without the event no dial would ever hear of its result.
  return IsHandle(m_hTapiEvent) && StartMessageThread();
}

void CTapiApp::Shutdown() {
  Traced("~CTapiApp", [&] {
    if (m_nCallResult == CallResult::kDialling) HangUp();
    StopMessageThread();
    CloseLine();
    if (m_hLineApp) lineShutdown(std::exchange(m_hLineApp, 0));
  });
}

DWORD CTapiApp::GetDeviceCount() const {
  if (m_cDevices >= kImplausibleDeviceCount) ReportAssertion(__FILE_NAME__, __LINE__, "m_cDevices < 999");
  return m_cDevices;
}

DWORD CTapiApp::NegotiateAPIVersion(DWORD device) const {
  return Attempt(0UL, "TapiThread", [&] {
    DWORD version = m_dwAPIVersion;
    LINEEXTENSIONID extension{};
    lineNegotiateAPIVersion(m_hLineApp, device, kLowestVersion, TAPI_CURRENT_VERSION, &version, &extension);
    return version;
  });
}

DWORD CTapiApp::IsDataModem(DWORD device) const {
  return Attempt(0UL, "IsDataModem", [&] {
    const auto capabilities = ReadCapabilities(m_hLineApp, device, NegotiateAPIVersion(device));
    if (capabilities) return capabilities->dwMediaModes & LINEMEDIAMODE_DATAMODEM;
    TracelyTrace(Format("lineGetDevCaps returned %ld\n", capabilities.Result()).c_str());
    return 0UL;
  });
}

DWORD CTapiApp::GetModemName(DWORD device, std::string& name) const {
  std::string providerInfo;
  DWORD maximumRate = 0;
  return GetModemName(device, name, providerInfo, maximumRate);
}

DWORD CTapiApp::GetModemName(DWORD device, std::string& name, std::string& providerInfo, DWORD& maximumRate) const {
  name.clear();
  providerInfo.clear();
  maximumRate = 0;
  return Attempt(0UL, "GetModemName", [&] {
    const auto capabilities = ReadCapabilities(m_hLineApp, device, NegotiateAPIVersion(device));
    if (!capabilities) return 0UL;
    name = capabilities.Text(capabilities->dwLineNameOffset, capabilities->dwLineNameSize, kLongestName);
    providerInfo = capabilities.Text(capabilities->dwProviderInfoOffset, capabilities->dwProviderInfoSize);
    maximumRate = capabilities->dwMaxRate;
    return capabilities->dwMediaModes & LINEMEDIAMODE_DATAMODEM;
  });
}

bool CTapiApp::FindNextDataModem(DWORD& device) const {
  for (DWORD next = device; next < m_cDevices; ++next) {
    if (!IsDataModem(next)) continue;
    device = next;
    return true;
  }
  return false;
}

DWORD CTapiApp::FindModem(const std::string& name) const {
  std::string lineName;
  for (DWORD device = 0; device < m_cDevices; ++device) {
    GetModemName(device, lineName);
    if (!lineName.empty() && lstrcmpiA(lineName.c_str(), name.c_str()) == 0) return device;
  }
  return kNoDevice;
}

std::vector<std::string> CTapiApp::GetDataModemNames() const {
  return Attempt(std::vector<std::string>(), "GetDataModemNames", [&] {
    std::vector<std::string> names;
    std::string name;
    for (DWORD device = 0; device < m_cDevices; ++device) {
      if (GetModemName(device, name) && !name.empty()) names.push_back(name);
    }
    return names;
  });
}

std::optional<std::string> CTapiApp::GetDeviceConfig(DWORD device) const {
  return Attempt(std::optional<std::string>(), "GetDeviceConfig", [&]() -> std::optional<std::string> {
    const TapiBlock<VARSTRING> config([&](VARSTRING* text) { return lineGetDevConfigA(device, text, kConfigClass); });
    if (!config) return {};
    return LettersOf(config.Bytes(config->dwStringOffset, config->dwStringSize));
  });
}

void CTapiApp::SetDeviceConfig(DWORD device, std::string_view text) const {
  Attempt(false, "SetDeviceConfig", [&] {
    std::string bytes = BytesOfLetters(text);
    return !bytes.empty() && lineSetDevConfigA(device, bytes.data(), bytes.size(), kConfigClass) == 0;
  });
}

void CTapiApp::ShowConfigDialog(DWORD device, HWND owner) const {
  if (!m_bDisabled) lineConfigDialogA(device, owner, kConfigClass);
}
