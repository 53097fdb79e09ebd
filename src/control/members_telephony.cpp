// Calls through the Telephony API, and the modems.
#include "control/member_pattern.h"
#include "control/script_extension.h"

bool CKelCommCtl::IsDialAbandoned() { return GetShutDown(GetCommWindow()); }

bool CKelCommCtl::OnTapiConnect(HANDLE port) {
  m_bTapiConnected = true;
  put_CommHandle(HandleToLong(port));
  return GetPortOpen(GetCommWindow());
}

void CKelCommCtl::OnTapiDisconnect() {
  SetCommID(GetCommWindow(), INVALID_HANDLE_VALUE);
  m_bTapiConnected = false;
  m_bstrPortStatus = Bstr("Disconnected");
  UpdateStatus();
}

STDMETHODIMP CKelCommCtl::get_ScriptExtension(IScriptExtension** value) {
  return Return(value, [&] {
    LogGet("ScriptExtension", "Object");
    return ComPtr(m_pScriptExtension).Detach();
  });
}

STDMETHODIMP CKelCommCtl::put_FillModemCombo(long /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_FillModemList(long /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_HangUp(VARIANT_BOOL* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_ModemAnswerCommand(BSTR* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_ModemAnswerCommand(BSTR /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_ModemDialPulseCommand(BSTR* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_ModemDialPulseCommand(BSTR /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_ModemDialToneCommand(BSTR* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_ModemDialToneCommand(BSTR /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_ModemHangUpCommand(BSTR* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_ModemHangUpCommand(BSTR /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_ModemIndex(long* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_ModemIndex(long /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_ModemInitCommand(BSTR* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_ModemInitCommand(BSTR /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_ModemTitle(BSTR* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_ModemTitle(BSTR /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_Locations(ITapiLocation** /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_AnswerCalls(VARIANT_BOOL* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_AnswerCalls(VARIANT_BOOL /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_CommPorts(ICommPort** /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_Location(BSTR* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_Location(BSTR /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::get_Config(BSTR* /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::put_Config(BSTR /*value*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::GetPortType(BSTR /*name*/, PortType* /*type*/) { return E_NOTIMPL; }
STDMETHODIMP CKelCommCtl::TranslatePhoneNumber(BSTR /*number*/, BSTR* /*translated*/) { return E_NOTIMPL; }
