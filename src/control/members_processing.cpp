// What becomes of received data, when events are raised, and what is logged.
#include "control/member_pattern.h"
#include "core/events.h"

namespace {

constexpr DISPID kDispidTracely = 0x1D;
constexpr DISPID kDispidRThreshold = 0x5A;
constexpr DISPID kDispidTracelyTransfer = 0x84;

long AutoProcessMode(bool receives, bool sendsKeys) {
  return (receives ? PW_AUTO_RECEIVE : PW_AUTO_NONE) | (sendsKeys ? PW_AUTO_KEYS : PW_AUTO_NONE);
}

}  // namespace

STDMETHODIMP CKelCommCtl::get_CommEvent(CommEvent* value) { return Get("CommEvent", value, GetLastCommEvent); }
STDMETHODIMP CKelCommCtl::get_CommError(CommError* value) { return Get("CommError", value, GetLastCommError); }

STDMETHODIMP CKelCommCtl::get_IgnoreOnComm(VARIANT_BOOL* value) {
  return Get("IgnoreOnComm", value, m_properties.IgnoreOnComm);
}
STDMETHODIMP CKelCommCtl::put_IgnoreOnComm(VARIANT_BOOL value) {
  return PutStored("IgnoreOnComm", m_properties.IgnoreOnComm, value, kStoredOnly);
}

STDMETHODIMP CKelCommCtl::get_RThreshold(long* value) { return Get("RThreshold", value, GetRThreshold); }
STDMETHODIMP CKelCommCtl::put_RThreshold(long value) {
  return PutStored("RThreshold", m_properties.RThreshold, value, SetRThreshold, kDispidRThreshold);
}

STDMETHODIMP CKelCommCtl::get_SThreshold(long* value) { return Get("SThreshold", value, GetSThreshold); }
STDMETHODIMP CKelCommCtl::put_SThreshold(long value) {
  return PutStored("SThreshold", m_properties.SThreshold, value, SetSThreshold);
}

STDMETHODIMP CKelCommCtl::get_Interval(long* value) { return Get("Interval", value, GetInterval); }
STDMETHODIMP CKelCommCtl::put_Interval(long value) { return Put("Interval", value, SetInterval); }

STDMETHODIMP CKelCommCtl::get_Notification(long* value) { return Get("Notification", value, GetNotification); }
STDMETHODIMP CKelCommCtl::put_Notification(long value) { return Put("Notification", value, SetNotification); }

STDMETHODIMP CKelCommCtl::get_AutoProcess(long* value) { return Get("AutoProcess", value, GetAutoProcess); }
STDMETHODIMP CKelCommCtl::put_AutoProcess(long value) {
  return PutStored("AutoProcess", m_properties.AutoProcess, value, SetAutoProcess);
}

STDMETHODIMP CKelCommCtl::get_AutoReceive(VARIANT_BOOL* value) {
  return Get("AutoReceive", value, [](HWND window) { return ReceivesAutomatically(GetAutoProcess(window)); });
}

STDMETHODIMP CKelCommCtl::put_AutoReceive(VARIANT_BOOL value) {
  return Put("AutoReceive", value, [&](HWND window, bool on) {
    m_properties.AutoProcess = AutoProcessMode(on, SendsKeys(GetAutoProcess(window)));
    SetAutoProcess(window, m_properties.AutoProcess);
  });
}

STDMETHODIMP CKelCommCtl::get_AutoSend(VARIANT_BOOL* value) {
  return Get("AutoSend", value, [](HWND window) { return SendsKeys(GetAutoProcess(window)); });
}

STDMETHODIMP CKelCommCtl::put_AutoSend(VARIANT_BOOL value) {
  return Put("AutoSend", value, [&](HWND window, bool on) {
    m_properties.AutoProcess = AutoProcessMode(ReceivesAutomatically(GetAutoProcess(window)), on);
    SetAutoProcess(window, m_properties.AutoProcess);
  });
}

STDMETHODIMP CKelCommCtl::get_Echo(VARIANT_BOOL* value) { return Get("Echo", value, GetEcho); }
STDMETHODIMP CKelCommCtl::put_Echo(VARIANT_BOOL value) { return PutStored("Echo", m_properties.Echo, value, SetEcho); }

STDMETHODIMP CKelCommCtl::get_CommEcho(VARIANT_BOOL* value) { return Get("CommEcho", value, GetCommEcho); }
STDMETHODIMP CKelCommCtl::put_CommEcho(VARIANT_BOOL value) {
  return PutStored("CommEcho", m_properties.CommEcho, value, SetCommEcho);
}

STDMETHODIMP CKelCommCtl::get_InputEcho(VARIANT_BOOL* value) { return Get("InputEcho", value, GetInputEcho); }
STDMETHODIMP CKelCommCtl::put_InputEcho(VARIANT_BOOL value) {
  return PutStored("InputEcho", m_properties.InputEcho, value, SetInputEcho);
}

STDMETHODIMP CKelCommCtl::get_InputLen(long* value) { return Get("InputLen", value, m_properties.InputLen); }
STDMETHODIMP CKelCommCtl::put_InputLen(long value) {
  return PutStored("InputLen", m_properties.InputLen, value, kStoredOnly);
}

STDMETHODIMP CKelCommCtl::get_InputMode(CommInputMode* value) {
  return Get("InputMode", value, m_properties.InputMode);
}
STDMETHODIMP CKelCommCtl::put_InputMode(CommInputMode value) {
  return PutStored("InputMode", m_properties.InputMode, value, kStoredOnly);
}

STDMETHODIMP CKelCommCtl::get_InTimeOut(long* value) { return Get("InTimeOut", value, GetInputTimeOut); }
STDMETHODIMP CKelCommCtl::put_InTimeOut(long value) {
  return PutStored("InTimeOut", m_properties.InTimeOut, value, SetInputTimeOut);
}

STDMETHODIMP CKelCommCtl::get_OutTimeOut(long* value) { return Get("OutTimeOut", value, m_properties.OutTimeOut); }
STDMETHODIMP CKelCommCtl::put_OutTimeOut(long value) {
  return value < 0 ? S_OK : PutStored("OutTimeOut", m_properties.OutTimeOut, value, SetOutputTimeOut);
}

STDMETHODIMP CKelCommCtl::get_ShutDown(VARIANT_BOOL* value) { return Get("ShutDown", value, GetShutDown); }
STDMETHODIMP CKelCommCtl::put_ShutDown(VARIANT_BOOL value) { return Put("ShutDown", value, SetShutDown); }

STDMETHODIMP CKelCommCtl::get_Busy(VARIANT_BOOL* value) {
  return Get("Busy", value, [&](HWND window) { return GetBusy(window) || m_szBusyMember; });
}

STDMETHODIMP CKelCommCtl::put_Pause(long value) {
  return Run([&] {
    LogPut("Pause", value);
    ComPause(GetCommWindow(), value);
  });
}

HRESULT CKelCommCtl::PutLogSwitch(const char* name, bool& field, VARIANT_BOOL value, DISPID notifies) {
  const auto push = [&](HWND, bool) { ApplyTracelyFlags(); };
  return PutStored(name, field, value, push, notifies);
}

STDMETHODIMP CKelCommCtl::get_Tracely(VARIANT_BOOL* value) { return Get("Tracely", value, m_properties.Tracely); }
STDMETHODIMP CKelCommCtl::put_Tracely(VARIANT_BOOL value) {
  return PutLogSwitch("Tracely", m_properties.Tracely, value, kDispidTracely);
}

STDMETHODIMP CKelCommCtl::get_TracelyEvents(VARIANT_BOOL* value) {
  return Get("TracelyEvents", value, m_properties.TracelyEvents);
}
STDMETHODIMP CKelCommCtl::put_TracelyEvents(VARIANT_BOOL value) {
  return PutLogSwitch("TracelyEvents", m_properties.TracelyEvents, value);
}

STDMETHODIMP CKelCommCtl::get_TracelyInput(VARIANT_BOOL* value) {
  return Get("TracelyInput", value, m_properties.TracelyInput);
}
STDMETHODIMP CKelCommCtl::put_TracelyInput(VARIANT_BOOL value) {
  return PutLogSwitch("TracelyInput", m_properties.TracelyInput, value);
}

STDMETHODIMP CKelCommCtl::get_TracelyOutput(VARIANT_BOOL* value) {
  return Get("TracelyOutput", value, m_properties.TracelyOutput);
}
STDMETHODIMP CKelCommCtl::put_TracelyOutput(VARIANT_BOOL value) {
  return PutLogSwitch("TracelyOutput", m_properties.TracelyOutput, value);
}

STDMETHODIMP CKelCommCtl::get_TracelyProperties(VARIANT_BOOL* value) {
  return Get("TracelyProperties", value, m_properties.TracelyProperties);
}
STDMETHODIMP CKelCommCtl::put_TracelyProperties(VARIANT_BOOL value) {
  return PutLogSwitch("TracelyProperties", m_properties.TracelyProperties, value);
}

STDMETHODIMP CKelCommCtl::get_TracelyWarnings(VARIANT_BOOL* value) {
  return Get("TracelyWarnings", value, m_properties.TracelyWarnings);
}
STDMETHODIMP CKelCommCtl::put_TracelyWarnings(VARIANT_BOOL value) {
  return PutLogSwitch("TracelyWarnings", m_properties.TracelyWarnings, value);
}

STDMETHODIMP CKelCommCtl::get_TracelyTransfer(VARIANT_BOOL* value) {
  return Get(kUnlogged, value, m_properties.TracelyTransfer);
}
STDMETHODIMP CKelCommCtl::put_TracelyTransfer(VARIANT_BOOL value) {
  return PutLogSwitch("TracelyTransfer", m_properties.TracelyTransfer, value, kDispidTracelyTransfer);
}
