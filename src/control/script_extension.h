// Communications commands for a script. They never fail: an empty text or False is all that they report.
#pragma once

#include "com/connection_point.h"
#include "com/dispatch.h"
#include "com/error_info.h"
#include "com/object.h"
#include "portwright_control.h"

class CKelCommCtl;

class CScriptExtension final
    : public ComObject<Dispatch<IScriptExtension>, ErrorSupport<IScriptExtension>, ConnectionPointContainer> {
 public:
  // Takes no reference: the control sets null before it goes.
  void SetControl(CKelCommCtl* control) { m_control = control; }

  STDMETHODIMP Dial(BSTR phoneNumber, VARIANT_BOOL* isConnected) override;
  STDMETHODIMP HangUp(VARIANT_BOOL* result) override;
  STDMETHODIMP WaitFor(VARIANT text1, VARIANT text2, VARIANT text3, VARIANT text4, VARIANT text5, VARIANT text6,
                       VARIANT text7, VARIANT text8, VARIANT text9, VARIANT text10, BSTR* found) override;
  STDMETHODIMP get_WaitForTimeOut(long* value) override;
  STDMETHODIMP put_WaitForTimeOut(long value) override;
  STDMETHODIMP Send(BSTR data) override;
  STDMETHODIMP Receive(VARIANT byteCount, BSTR* text) override;
  STDMETHODIMP ReceiveLine(BSTR* line) override;

 private:
  void* FindInterface(REFIID iid) override;

  // The result stays empty when there is no control.
  template <class Result, class Body>
  HRESULT WithControl(Result* result, Body&& body);

  long m_waitForTimeOut = 30000;
  CKelCommCtl* m_control = nullptr;
};
