#include "com/error_info.h"

#include "com/automation_types.h"
#include "com/com_ptr.h"
#include "platform/scope.h"

void SetErrorInformation(std::string_view description, std::wstring_view source, REFGUID guid) noexcept {
  WithoutThrowing([&] {
    ComPtr<ICreateErrorInfo> error;
    if (FAILED(CreateErrorInfo(error.Put()))) return;
    error->SetDescription(Bstr(description).Get());
    error->SetSource(Bstr(source).Get());
    error->SetGUID(guid);
    SetErrorInfo(0, Query<IErrorInfo>(error.Get()).Get());
  });
}
