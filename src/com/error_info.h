// The texts that go with failures.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <string_view>

// Leaves the description with the calling thread, where the host finds it after a failed call. `source` is a ProgID.
void SetErrorInformation(std::string_view description, std::wstring_view source, REFGUID guid) noexcept;

template <class Interface>
class ErrorSupport : public ISupportErrorInfo {
 public:
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override { return iid == __uuidof(Interface) ? S_OK : S_FALSE; }
};
