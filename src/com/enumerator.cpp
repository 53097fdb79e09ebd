#include "com/enumerator.h"

#include "com/automation_types.h"

HRESULT EnumerateStrings(const std::vector<std::string>& strings, IUnknown* collection, IUnknown** result) {
  return ReturnThrough(result, [&] {
    const auto make = [strings, keepAlive = ComPtr(collection)](size_t index) {
      return Variant(Bstr(strings[index])).Detach();
    };
    return Enumerator<IEnumVARIANT, VARIANT>::Over({strings.size(), make, [](VARIANT& text) { VariantClear(&text); }});
  });
}
