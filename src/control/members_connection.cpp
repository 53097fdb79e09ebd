// Opening and closing the port.
#include "control/member_pattern.h"

void CKelCommCtl::OpenSerialPort() {
  char errorText[PW_ERROR_TEXT_SIZE] = "";
  SetPortOpen(GetCommWindow(), TRUE, errorText);
  m_bTapiConnected = false;
  m_bstrPortStatus = Bstr(GetPortOpen(GetCommWindow()) ? "Connected" : errorText);
}

void CKelCommCtl::CloseSerialPort() {
  SetPortOpen(GetCommWindow(), FALSE, nullptr);
  m_bTapiConnected = false;
  m_bstrPortStatus = Bstr("Disconnected");
}

STDMETHODIMP CKelCommCtl::get_PortOpen(VARIANT_BOOL* value) { return Get("PortOpen", value, GetPortOpen); }

STDMETHODIMP CKelCommCtl::put_PortOpen(VARIANT_BOOL value) {
  return Run([&] {
    const bool opens = FromHost(value);
    LogPut("PortOpen", opens);
    if (!opens && m_bTapiConnected) {
      EndConnection();
    } else if (opens == (GetPortOpen(GetCommWindow()) != 0)) {
      return;
    } else if (!opens) {
      CloseSerialPort();
    } else if (const DWORD device = FindPortsDevice(); device != CTapiApp::kNoDevice) {
      DialPhoneNumber(device);
    } else {
      OpenSerialPort();
    }
    UpdateStatus();
  });
}

STDMETHODIMP CKelCommCtl::get_PortStatus(BSTR* value) { return Get("PortStatus", value, m_bstrPortStatus); }

STDMETHODIMP CKelCommCtl::get_PhoneNumber(BSTR* value) {
  return Get("ProjectPhoneNumber", value, m_properties.PhoneNumber);
}
STDMETHODIMP CKelCommCtl::put_PhoneNumber(BSTR value) {
  // An empty number is no number: it reads back as null, and Save takes it out of a project file.
  return PutStored("ProjectPhoneNumber", m_properties.PhoneNumber, SysStringLen(value) ? value : nullptr, kStoredOnly);
}

STDMETHODIMP CKelCommCtl::get_DialStatusDialog(StatusDialog* value) {
  return Get("DialStatusDialog", value, m_properties.DialStatusDialog);
}
STDMETHODIMP CKelCommCtl::put_DialStatusDialog(StatusDialog value) {
  return PutStored("DialStatusDialog", m_properties.DialStatusDialog, value, kStoredOnly);
}

STDMETHODIMP CKelCommCtl::get_UseTAPI(VARIANT_BOOL* value) { return Get(kUnlogged, value, m_properties.UseTAPI); }
STDMETHODIMP CKelCommCtl::put_UseTAPI(VARIANT_BOOL value) {
  return PutStored("UseTAPI", m_properties.UseTAPI, value, kStoredOnly);
}
