#include "com/dispatch.h"

#include <vector>

#include "com/type_library.h"

HRESULT Dispatcher::GetTypeInfo(UINT index, ITypeInfo** result) {
  return ReturnThrough(result, [&] {
    if (index != 0) throw ComError(DISP_E_BADINDEX);
    return ComPtr(Type()).Detach();
  });
}

HRESULT Dispatcher::GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, DISPID* ids) {
  if (reserved != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids) return E_POINTER;
  return ComBoundary([&] { return Type()->GetIDsOfNames(names, count, ids); });
}

HRESULT Dispatcher::Invoke(IDispatch* object, DISPID member, REFIID reserved, WORD kind, DISPPARAMS* arguments,
                           VARIANT* result, EXCEPINFO* exception, UINT* badArgument) {
  if (reserved != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!arguments || (arguments->cArgs > 0 && !arguments->rgvarg)) return E_INVALIDARG;
  if (arguments->cNamedArgs > (arguments->rgdispidNamedArgs ? arguments->cArgs : 0)) return E_INVALIDARG;
  return ComBoundary([&] {
    // A handler of an event that the member fires may release the object.
    const ComPtr<IDispatch> keepAlive(object);
    // Script hosts pass a variable by reference, and the system hands that on as it is to a parameter of type VARIANT.
    std::vector<VARIANT> values(arguments->rgvarg, arguments->rgvarg + arguments->cArgs);
    std::vector<Variant> copies;
    for (VARIANT& value : values) {
      if (value.vt & VT_BYREF) value = copies.emplace_back(Variant::CopyOf(value));
    }
    DISPPARAMS passed = *arguments;
    passed.rgvarg = values.data();
    const ComPtr<ITypeInfo>& type = Type();
    // Or a failure without a text of its own would be reported with an earlier one's.
    SetErrorInfo(0, nullptr);
    return type->Invoke(object, member, kind, &passed, result, exception, badArgument);
  });
}

const ComPtr<ITypeInfo>& Dispatcher::Type() {
  if (!m_type) m_type = LoadOwnTypeInfo(m_iid);
  return m_type;
}

HRESULT GetProperty(IDispatch& object, DISPID property, Variant& value) {
  DISPPARAMS none{};
  return object.Invoke(property, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.Put(), nullptr,
                       nullptr);
}

HRESULT PutProperty(IDispatch& object, DISPID property, const VARIANT& value) {
  VARIANT argument = value;
  DISPID name = DISPID_PROPERTYPUT;
  DISPPARAMS arguments{&argument, &name, 1, 1};
  return object.Invoke(property, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &arguments, nullptr, nullptr,
                       nullptr);
}
