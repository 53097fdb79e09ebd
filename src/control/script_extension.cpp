#include "control/script_extension.h"

#include "control/comm_calls.h"
#include "control/kel_comm_ctl.h"
#include "platform/format.h"

namespace {

constexpr char kSeparator = '|';

}  // namespace

void* CScriptExtension::FindInterface(REFIID iid) {
  return FindAmong<IScriptExtension, IDispatch, ISupportErrorInfo, IConnectionPointContainer>(this, iid);
}

template <class Result, class Body>
HRESULT CScriptExtension::WithControl(Result* result, Body&& body) {
  // The control holds this object, so the one reference keeps both through the host's handlers.
  const ComPtr<CKelCommCtl> control(m_control);
  return ReturnThrough(result, [&] { return control ? WithoutThrowing([&] { return body(*control); }) : Result(); });
}

STDMETHODIMP CScriptExtension::Dial(BSTR phoneNumber, VARIANT_BOOL* isConnected) {
  return WithControl(isConnected, [&](IKelComm& control) {
    VARIANT_BOOL isOpen = VARIANT_FALSE;
    control.put_PhoneNumber(phoneNumber);
    control.put_PortOpen(VARIANT_TRUE);
    control.get_PortOpen(&isOpen);
    return isOpen;
  });
}

STDMETHODIMP CScriptExtension::HangUp(VARIANT_BOOL* result) {
  return WithControl(result, [](IKelComm& control) {
    control.put_PortOpen(VARIANT_FALSE);
    return VARIANT_TRUE;
  });
}

STDMETHODIMP CScriptExtension::WaitFor(VARIANT text1, VARIANT text2, VARIANT text3, VARIANT text4, VARIANT text5,
                                       VARIANT text6, VARIANT text7, VARIANT text8, VARIANT text9, VARIANT text10,
                                       BSTR* found) {
  return WithControl(found, [&](CKelCommCtl& control) {
    std::string texts = AsAnsiText(text1).value_or("");
    for (const VARIANT& text : {text2, text3, text4, text5, text6, text7, text8, text9, text10}) {
      if (!IsOmitted(text)) texts += kSeparator + AsAnsiText(text).value_or("");
    }
    const std::string targets = TargetList(texts, kSeparator);
    const HWND window = control.GetCommWindow();
    SetLookUpTimeOut(window, m_waitForTimeOut);
    const int index = window ? DiscardUntilLookUp(window, targets.c_str()) : kNoMatch;
    return index == kNoMatch ? nullptr : Bstr(Split(targets, '\0').at(index)).Detach();
  });
}

STDMETHODIMP CScriptExtension::get_WaitForTimeOut(long* value) {
  return ReturnThrough(value, [&] { return m_waitForTimeOut; });
}

STDMETHODIMP CScriptExtension::put_WaitForTimeOut(long value) {
  m_waitForTimeOut = value;
  return S_OK;
}

STDMETHODIMP CScriptExtension::Send(BSTR data) {
  return ComBoundary([&] {
    if (m_control) m_control->put_Output(Variant(Bstr::CopyOf(data)));
  });
}

STDMETHODIMP CScriptExtension::Receive(VARIANT byteCount, BSTR* text) {
  return WithControl(text, [&](CKelCommCtl& control) {
    const long length = IsOmitted(byteCount) ? 0 : AsLong(byteCount).value_or(0);
    Variant input = control.ReadInput(length, InputMode_Text);
    return input.vt == VT_BSTR ? input.Detach().bstrVal : nullptr;
  });
}

STDMETHODIMP CScriptExtension::ReceiveLine(BSTR* line) {
  return WithControl(line, [](IKelComm& control) {
    Bstr text;
    control.get_LineInput(text.Put());
    return text.Detach();
  });
}
