#include "com/automation_types.h"

#include "com/boundary.h"
#include "platform/scope.h"
#include "platform/text.h"

std::string AnsiTextOf(BSTR text) { return ToAnsi(WideTextOf(text)); }

LPOLESTR NewTaskString(std::wstring_view text) {
  const auto copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (!copy) throw std::bad_alloc();
  copy[text.copy(copy, text.size())] = L'\0';
  return copy;
}

Bstr::Bstr(std::wstring_view text) : m_text(SysAllocStringLen(text.data(), text.size())) {
  if (!m_text) throw std::bad_alloc();
}

Bstr::Bstr(std::string_view ansiText) : Bstr(ToWide(ansiText)) {}

ByteArray::ByteArray(std::string_view bytes) : m_array(SafeArrayCreateVector(VT_UI1, 0, bytes.size())) {
  if (!m_array) throw std::bad_alloc();
  bytes.copy(static_cast<char*>(m_array->pvData), bytes.size());
}

std::string BytesOfArray(SAFEARRAY* array) {
  if (!array || array->cDims == 0) return {};
  void* data = nullptr;
  ThrowIfFailed(SafeArrayAccessData(array, &data));
  const ScopeExit unlock([&] { SafeArrayUnaccessData(array); });
  size_t size = array->cbElements;
  const SAFEARRAYBOUND* bounds = array->rgsabound;
  for (USHORT dimension = 0; dimension < array->cDims; ++dimension) size *= bounds[dimension].cElements;
  return data ? std::string(static_cast<const char*>(data), size) : std::string();
}

Variant::Variant(long value) : Variant() {
  vt = VT_I4;
  lVal = value;
}

Variant::Variant(Bstr text) : Variant() {
  vt = VT_BSTR;
  bstrVal = text.Detach();
}

Variant::Variant(ByteArray bytes) : Variant() {
  vt = VT_ARRAY | VT_UI1;
  parray = bytes.Detach();
}

Variant Variant::Boolean(bool value) {
  Variant result;
  result.vt = VT_BOOL;
  result.boolVal = ToVariantBool(value);
  return result;
}

Variant Variant::CopyOf(const VARIANT& value) {
  Variant result;
  ThrowIfFailed(VariantCopyInd(&result, const_cast<VARIANT*>(&value)));
  return result;
}

std::optional<Variant> ConvertTo(VARTYPE type, const VARIANT& value) {
  Variant result;
  if (FAILED(VariantChangeType(&result, const_cast<VARIANT*>(&value), 0, type))) return {};
  return result;
}

std::optional<long> AsLong(const VARIANT& value) {
  const auto number = ConvertTo(VT_I4, value);
  return number ? std::optional(number->lVal) : std::nullopt;
}

std::optional<std::string> AsAnsiText(const VARIANT& value) {
  const auto text = ConvertTo(VT_BSTR, value);
  return text ? std::optional(AnsiTextOf(text->bstrVal)) : std::nullopt;
}
