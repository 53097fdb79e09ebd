// The port, its settings, its lines and its buffers.
#include "control/member_pattern.h"
#include "platform/format.h"
#include "platform/handle.h"

namespace {

constexpr DISPID kDispidSettings = 0x01;
constexpr size_t kLongestPortName = 99;

bool IsNumber(const VARIANT& value) {
  constexpr VARTYPE kTypes[] = {VT_I1, VT_I2, VT_I4, VT_UI1, VT_R4, VT_R8};
  return std::ranges::find(kTypes, value.vt) != std::end(kTypes);
}

void EscapeOpenPort(HWND window, DWORD function) {
  if (const HANDLE port = GetCommID(window); IsHandle(port)) EscapeCommFunction(port, function);
}

}  // namespace

STDMETHODIMP CKelCommCtl::get_Settings(BSTR* value) { return Get("Settings", value, SettingsOf); }

STDMETHODIMP CKelCommCtl::put_Settings(BSTR value) {
  return Run([&] {
    const Bstr settings = Bstr::CopyOf(value);
    // A text that was refused would leave the next comm object with settings that nobody chose.
    if (SetSettings(GetCommWindow(), settings.Ansi().c_str()) != PW_INVALID_SETTINGS) m_properties.Settings = settings;
    UpdateStatus();
    LogPut("Settings", settings);
    FireOnChanged(kDispidSettings);
  });
}

STDMETHODIMP CKelCommCtl::get_CommPort(VARIANT* value) {
  return Return(value, [&] { return Variant(Bstr(m_szPortName)).Detach(); });
}

STDMETHODIMP CKelCommCtl::put_CommPort(VARIANT value) {
  return Run([&] {
    if (const std::optional<long> number = IsNumber(value) ? AsLong(value) : std::nullopt) {
      m_szPortName = Format("COM%ld", *number);
    } else if (value.vt != VT_BSTR) {
      Fail(kTypeMismatch, "Type mismatch.");
    } else if (value.bstrVal) {
      m_szPortName = TextOf(AnsiTextOf(value.bstrVal).c_str()).substr(0, kLongestPortName);
    }
    if (DWORD device = 0; m_szPortName.empty() && m_pTapiApp->FindNextDataModem(device)) {
      m_pTapiApp->GetModemName(device, m_szPortName);
    }
    SetCommPort(GetCommWindow(), m_szPortName.c_str());
    LogPutBytes("CommPort", m_szPortName);
    UpdateStatus();
  });
}

STDMETHODIMP CKelCommCtl::get_CommHandle(long* value) {
  return Get("CommHandle", value, [](HWND window) { return HandleToLong(GetCommID(window)); });
}

STDMETHODIMP CKelCommCtl::put_CommHandle(long value) {
  return Put("CommHandle", value, [](HWND window, long port) { SetCommID(window, LongToHandle(port)); });
}

STDMETHODIMP CKelCommCtl::get_CommID(long* value) { return get_CommHandle(value); }
STDMETHODIMP CKelCommCtl::put_CommID(long value) { return put_CommHandle(value); }

STDMETHODIMP CKelCommCtl::get_Handshaking(Handshaking* value) { return Get("Handshaking", value, GetHandshaking); }
STDMETHODIMP CKelCommCtl::put_Handshaking(Handshaking value) {
  return PutStored("Handshaking", m_properties.Handshaking, value, SetHandshaking);
}

STDMETHODIMP CKelCommCtl::get_NullDiscard(VARIANT_BOOL* value) { return Get("NullDiscard", value, GetNullDiscard); }
STDMETHODIMP CKelCommCtl::put_NullDiscard(VARIANT_BOOL value) {
  return PutStored("NullDiscard", m_properties.NullDiscard, value, SetNullDiscard);
}

STDMETHODIMP CKelCommCtl::get_ParityReplace(BSTR* value) {
  return Get("ParityReplace", value, [](HWND window) {
    const int character = GetParityReplace(window);
    return std::string(character > 0 ? 1 : 0, static_cast<char>(character));
  });
}

STDMETHODIMP CKelCommCtl::put_ParityReplace(BSTR value) {
  return PutStored("ParityReplace", m_properties.ParityReplace, value,
                   [&](HWND window, const char*) { SetParityReplace(window, m_properties.ParityCharacter()); });
}

STDMETHODIMP CKelCommCtl::get_Break(VARIANT_BOOL* value) { return Get("Break", value, GetBreak); }
STDMETHODIMP CKelCommCtl::put_Break(VARIANT_BOOL value) { return Put("Break", value, SetBreak); }

STDMETHODIMP CKelCommCtl::get_DTRHolding(VARIANT_BOOL* value) { return Get("DTRHolding", value, GetDTR); }
STDMETHODIMP CKelCommCtl::put_DTRHolding(VARIANT_BOOL value) { return Put("DTRHolding", value, SetDTR); }

STDMETHODIMP CKelCommCtl::get_DTREnable(VARIANT_BOOL* value) { return Get("DTREnable", value, GetDTR); }

STDMETHODIMP CKelCommCtl::put_DTREnable(VARIANT_BOOL value) {
  return Put("DTREnable", value, [](HWND window, bool on) {
    EscapeOpenPort(window, on ? SETDTR : CLRDTR);
    SetDTR(window, on);
  });
}

STDMETHODIMP CKelCommCtl::get_RTSEnable(VARIANT_BOOL* value) { return Get("RTSEnable", value, GetRTS); }
STDMETHODIMP CKelCommCtl::put_RTSEnable(VARIANT_BOOL value) {
  return PutStored("RTSEnable", m_properties.RTSEnable, value, SetRTS);
}

STDMETHODIMP CKelCommCtl::get_CTSHolding(VARIANT_BOOL* value) { return Get("CTSHolding", value, GetCTS); }
STDMETHODIMP CKelCommCtl::get_DSRHolding(VARIANT_BOOL* value) { return Get("DSRHolding", value, GetDSR); }

STDMETHODIMP CKelCommCtl::get_CDHolding(VARIANT_BOOL* value) {
  return Get("CDHolding", value, m_bTapiConnected ? GetPortOpen : GetCarrier);
}

STDMETHODIMP CKelCommCtl::put_AllowSending(VARIANT_BOOL value) {
  return Put(kUnlogged, value, [](HWND window, bool allow) { EscapeOpenPort(window, allow ? SETXON : SETXOFF); });
}

STDMETHODIMP CKelCommCtl::get_CTSTimeOut(long* value) { return Get("CTSTimeOut", value, GetCTSTimeOut); }
STDMETHODIMP CKelCommCtl::put_CTSTimeOut(long value) {
  return PutStored("CTSTimeOut", m_properties.CTSTimeOut, value, SetCTSTimeOut);
}

STDMETHODIMP CKelCommCtl::get_DSRTimeOut(long* value) { return Get("DSRTimeOut", value, GetDSRTimeOut); }
STDMETHODIMP CKelCommCtl::put_DSRTimeOut(long value) {
  return PutStored("DSRTimeOut", m_properties.DSRTimeOut, value, SetDSRTimeOut);
}

STDMETHODIMP CKelCommCtl::get_CDTimeOut(long* value) { return Get("CDTimeOut", value, GetCarrierTimeOut); }
STDMETHODIMP CKelCommCtl::put_CDTimeOut(long value) {
  return PutStored("CDTimeOut", m_properties.CDTimeOut, value, SetCarrierTimeOut);
}

STDMETHODIMP CKelCommCtl::get_InBufferSize(long* value) { return Get("InBufferSize", value, GetInBufferSize); }
STDMETHODIMP CKelCommCtl::put_InBufferSize(long value) {
  return PutStored("InBufferSize", m_properties.InBufferSize, value, SetInBufferSize);
}

STDMETHODIMP CKelCommCtl::get_OutBufferSize(long* value) { return Get("OutBufferSize", value, GetOutBufferSize); }
STDMETHODIMP CKelCommCtl::put_OutBufferSize(long value) {
  return PutStored("OutBufferSize", m_properties.OutBufferSize, value, SetOutBufferSize);
}

STDMETHODIMP CKelCommCtl::get_InBufferCount(long* value) { return Get("InBufferCount", value, GetInBufferCount); }

STDMETHODIMP CKelCommCtl::put_InBufferCount(long value) {
  return Put("InBufferCount", value, [](HWND window, long count) {
    if (count == 0) ClearInputBuffer(window);
  });
}

STDMETHODIMP CKelCommCtl::get_OutBufferCount(long* value) { return Get("OutBufferCount", value, GetOutBufferCount); }

STDMETHODIMP CKelCommCtl::put_OutBufferCount(long value) {
  return Put("OutBufferCount", value, [](HWND window, long count) {
    if (count == 0) ClearOutputBuffer(window);
  });
}

STDMETHODIMP CKelCommCtl::get_DialMode(DialMode* value) { return Get("DialMode", value, GetDialMode); }
STDMETHODIMP CKelCommCtl::put_DialMode(DialMode value) {
  return PutStored("DialMode", m_properties.DialMode, value, SetDialMode);
}

STDMETHODIMP CKelCommCtl::get_DialTimeOut(long* value) { return Get("DialTimeOut", value, GetDialTimeOut); }
STDMETHODIMP CKelCommCtl::put_DialTimeOut(long value) {
  return PutStored("DialTimeOut", m_properties.DialTimeOut, value, SetDialTimeOut);
}
