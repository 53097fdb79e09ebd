// The machine's ports, modems and dialling locations, and the modem's commands.
#include <algorithm>

#include "control/collections.h"
#include "control/member_pattern.h"
#include "control/port_types.h"
#include "control/script_extension.h"
#include "platform/format.h"

namespace {

struct TapiError {
  DWORD code;
  const char* text;
};

constexpr TapiError kInitialisationErrors[] = {
    {LINEERR_INIFILECORRUPT, "Ini file is corrupt."},
    {LINEERR_INVALAPPNAME, "Invalid application name."},
    {LINEERR_INVALPARAM, "Invalid parameter."},
    {LINEERR_INVALPOINTER, "Invalid pointer."},
    {LINEERR_NOMEM, "Out of memory."},
    {LINEERR_OPERATIONFAILED, "Operation failed."},
    {LINEERR_REINIT, "Line re-initialized."},
};

void ChangeModemText(HWND comm, std::string& options, CModemInfo::Setter set, std::string_view text) {
  CModemInfo Info(comm, options);
  if (!(Info.*set)(text)) CKelCommCtl::Fail(kControlError, "The modem's commands are too long.");
}

}  // namespace

STDMETHODIMP CKelCommCtl::get_ScriptExtension(IScriptExtension** value) {
  return Return(value, [&] {
    LogGet("ScriptExtension", "Object");
    return ComPtr(m_pScriptExtension).Detach();
  });
}

STDMETHODIMP CKelCommCtl::get_CommPorts(ICommPort** value) {
  return Return(value, [&]() -> ICommPort* {
    if (!m_pCommPorts) return nullptr;
    m_pCommPorts->Refresh(*m_pTapiApp);
    LogGet("CommPorts", "Collection");
    return ComPtr(m_pCommPorts).Detach();
  });
}

STDMETHODIMP CKelCommCtl::GetPortType(BSTR name, PortType* type) {
  return Return(type, [&] {
    const std::string port = AnsiTextOf(name);
    if (const auto configured = ConfiguredPortType(port)) return *configured;
    return m_pTapiApp->FindModem(port) == CTapiApp::kNoDevice ? PortType_Unknown : PortType_Modem;
  });
}

STDMETHODIMP CKelCommCtl::get_Locations(ITapiLocation** value) {
  return Return(value, [&] {
    LogGet("Locations", "Collection");
    m_pLocations->Fill(*m_pTapiApp);
    return ComPtr(m_pLocations).Detach();
  });
}

void CKelCommCtl::ReportTapiError() const {
  const LONG code = m_pTapiApp->GetLastErrorCode();
  const auto known = std::ranges::find(kInitialisationErrors, static_cast<DWORD>(code), &TapiError::code);
  const std::string reason = known == std::end(kInitialisationErrors) ? Format("Error code %ld.", code) : known->text;
  Fail(kControlError, "Unable to access the Windows Telephony API: " + reason);
}

STDMETHODIMP CKelCommCtl::get_Location(BSTR* value) {
  return Get("Location", value, [&](HWND) {
    if (m_pTapiApp->IsDisabled()) ReportTapiError();
    return m_pTapiApp->GetCurrentLocationName();
  });
}

STDMETHODIMP CKelCommCtl::put_Location(BSTR value) {
  return Put("Location", value, [&](HWND, const char* name) {
    if (m_pTapiApp->IsDisabled()) ReportTapiError();
    if (!m_pTapiApp->SetCurrentLocation(name)) Fail(kControlError, "Not a valid location.");
  });
}

STDMETHODIMP CKelCommCtl::get_Config(BSTR* value) {
  return Get("Config", value, [&](HWND) {
    const DWORD device = m_pTapiApp->FindModem(m_szPortName);
    const auto config = device == CTapiApp::kNoDevice ? std::nullopt : m_pTapiApp->GetDeviceConfig(device);
    return config ? Bstr(*config) : Bstr();
  });
}

STDMETHODIMP CKelCommCtl::put_Config(BSTR value) {
  return Put("Config", value, [&](HWND, const char*) {
    const DWORD device = m_pTapiApp->FindModem(m_szPortName);
    // The whole text: cut at a zero, a malformed one would pass for a short configuration.
    if (device != CTapiApp::kNoDevice) m_pTapiApp->SetDeviceConfig(device, AnsiTextOf(value));
  });
}

HRESULT CKelCommCtl::FillModemBox(const char* name, long handle, UINT addString,
                                  int(WINAPI* fillFromFile)(HWND, HWND)) {
  return Put(name, handle, [&](HWND window, long) {
    const auto box = static_cast<HWND>(LongToHandle(handle));
    if (!m_properties.UseTAPI) {
      fillFromFile(window, box);
      return;
    }
    for (const std::string& modem : m_pTapiApp->GetDataModemNames()) {
      SendMessageA(box, addString, 0, reinterpret_cast<LPARAM>(modem.c_str()));
    }
  });
}

STDMETHODIMP CKelCommCtl::put_FillModemCombo(long value) {
  return FillModemBox("FillModemCombo", value, CB_ADDSTRING, FillComboWithModemNames);
}

STDMETHODIMP CKelCommCtl::put_FillModemList(long value) {
  return FillModemBox("FillModemList", value, LB_ADDSTRING, FillListWithModemNames);
}

STDMETHODIMP CKelCommCtl::get_ModemIndex(long* value) { return Get("ModemIndex", value, m_properties.ModemIndex); }

STDMETHODIMP CKelCommCtl::put_ModemIndex(long value) {
  return PutStored(kUnlogged, m_properties.ModemIndex, value, [&](HWND window, size_t index) {
    const std::vector<std::string> modems = m_pTapiApp->GetDataModemNames();
    if (index >= modems.size()) Fail(kControlError, "Modem not found.");
    ChangeModemText(window, m_szModemOptions, &CModemInfo::SetTitle, modems[index]);
  });
}

HRESULT CKelCommCtl::GetModemText(const char* name, BSTR* value, CModemInfo::Getter get) {
  return Get(name, value, [&](HWND window) { return (CModemInfo(window, m_szModemOptions).*get)(); });
}

HRESULT CKelCommCtl::PutModemText(const char* name, BSTR value, CModemInfo::Setter set) {
  return Put(name, value, [&](HWND window, const char* text) { ChangeModemText(window, m_szModemOptions, set, text); });
}

STDMETHODIMP CKelCommCtl::get_ModemTitle(BSTR* value) {
  return GetModemText("ModemTitle", value, &CModemInfo::GetTitle);
}
STDMETHODIMP CKelCommCtl::put_ModemTitle(BSTR value) {
  return PutModemText("ModemTitle", value, &CModemInfo::SetTitle);
}

STDMETHODIMP CKelCommCtl::get_ModemInitCommand(BSTR* value) {
  return GetModemText("ModemInitCommand", value, &CModemInfo::GetInitCommand);
}
STDMETHODIMP CKelCommCtl::put_ModemInitCommand(BSTR value) {
  return PutModemText("ModemInitCommand", value, &CModemInfo::SetInitCommand);
}

STDMETHODIMP CKelCommCtl::get_ModemDialToneCommand(BSTR* value) {
  return GetModemText("ModemDialToneCommand", value, &CModemInfo::GetDialToneCommand);
}
STDMETHODIMP CKelCommCtl::put_ModemDialToneCommand(BSTR value) {
  return PutModemText("ModemDialToneCommand", value, &CModemInfo::SetDialToneCommand);
}

STDMETHODIMP CKelCommCtl::get_ModemDialPulseCommand(BSTR* value) {
  return GetModemText("ModemDialPulseCommand", value, &CModemInfo::GetDialPulseCommand);
}
STDMETHODIMP CKelCommCtl::put_ModemDialPulseCommand(BSTR value) {
  return PutModemText("ModemDialPulseCommand", value, &CModemInfo::SetDialPulseCommand);
}

STDMETHODIMP CKelCommCtl::get_ModemAnswerCommand(BSTR* value) {
  return GetModemText("ModemAnswerCommand", value, &CModemInfo::GetAnswerCommand);
}
STDMETHODIMP CKelCommCtl::put_ModemAnswerCommand(BSTR value) {
  return PutModemText("ModemAnswerCommand", value, &CModemInfo::SetAnswerCommand);
}

STDMETHODIMP CKelCommCtl::get_ModemHangUpCommand(BSTR* value) {
  return GetModemText("ModemHangUpCommand", value, &CModemInfo::GetHangUpCommand);
}
STDMETHODIMP CKelCommCtl::put_ModemHangUpCommand(BSTR value) {
  return PutModemText("ModemHangUpCommand", value, &CModemInfo::SetHangUpCommand);
}
