// IDispatch for a dual interface, driven by the type library. Its members have to take every parameter by value.
#pragma once

#include "com/automation_types.h"
#include "com/boundary.h"
#include "com/com_ptr.h"

class Dispatcher {
 public:
  explicit Dispatcher(REFIID iid) : m_iid(iid) {}

  HRESULT GetTypeInfo(UINT index, ITypeInfo** result);
  HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, DISPID* ids);
  HRESULT Invoke(IDispatch* object, DISPID member, REFIID reserved, WORD kind, DISPPARAMS* arguments, VARIANT* result,
                 EXCEPINFO* exception, UINT* badArgument);

 private:
  const ComPtr<ITypeInfo>& Type();

  const IID m_iid;
  ComPtr<ITypeInfo> m_type;
};

template <class Interface>
class Dispatch : public Interface {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    return ReturnThrough(count, [] { return 1U; });
  }
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** result) override {
    return m_dispatcher.GetTypeInfo(index, result);
  }
  STDMETHODIMP GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return m_dispatcher.GetIDsOfNames(reserved, names, count, ids);
  }
  STDMETHODIMP Invoke(DISPID member, REFIID reserved, LCID, WORD kind, DISPPARAMS* arguments, VARIANT* result,
                      EXCEPINFO* exception, UINT* badArgument) override {
    return m_dispatcher.Invoke(this, member, reserved, kind, arguments, result, exception, badArgument);
  }

 private:
  Dispatcher m_dispatcher{__uuidof(Interface)};
};

// The caller's side.
HRESULT GetProperty(IDispatch& object, DISPID property, Variant& value);
HRESULT PutProperty(IDispatch& object, DISPID property, const VARIANT& value);
