// Owners of Automation's strings, arrays and variants. Making one throws when there is no memory for it.
#pragma once

#include <windows.h>

#include <ole2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// A null string counts as empty, and embedded zeros are kept.
inline std::wstring_view WideTextOf(BSTR text) { return {text ? text : L"", SysStringLen(text)}; }
std::string AnsiTextOf(BSTR text);

constexpr VARIANT_BOOL ToVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// A copy in the task allocator's memory, for a caller to free.
LPOLESTR NewTaskString(std::wstring_view text);

class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::wstring_view text);
  explicit Bstr(std::string_view ansiText);
  // A null string stays null.
  static Bstr CopyOf(BSTR text) { return text ? Bstr(WideTextOf(text)) : Bstr(); }

  Bstr(const Bstr& other) : Bstr(CopyOf(other.m_text)) {}
  Bstr(Bstr&& other) noexcept : m_text(other.Detach()) {}
  Bstr& operator=(Bstr other) noexcept {
    std::swap(m_text, other.m_text);
    return *this;
  }
  ~Bstr() { SysFreeString(m_text); }

  BSTR Get() const { return m_text; }
  std::wstring_view Wide() const { return WideTextOf(m_text); }
  std::string Ansi() const { return AnsiTextOf(m_text); }

  BSTR Detach() { return std::exchange(m_text, nullptr); }
  BSTR* Put() {
    SysFreeString(Detach());
    return &m_text;
  }

 private:
  BSTR m_text = nullptr;
};

// A zero-based vector of bytes.
class ByteArray {
 public:
  explicit ByteArray(std::string_view bytes);
  ByteArray(ByteArray&& other) noexcept : m_array(other.Detach()) {}
  ~ByteArray() {
    if (m_array) SafeArrayDestroy(m_array);
  }

  SAFEARRAY* Get() const { return m_array; }
  SAFEARRAY* Detach() { return std::exchange(m_array, nullptr); }

 private:
  SAFEARRAY* m_array;
};

// The memory of all an array's elements, whatever its bounds. Empty for a null array.
std::string BytesOfArray(SAFEARRAY* array);

// Adds no field, so it goes wherever a VARIANT is read.
class Variant : public VARIANT {
 public:
  Variant() : VARIANT() {}
  explicit Variant(long value);
  explicit Variant(int value) : Variant(long{value}) {}
  explicit Variant(Bstr text);
  explicit Variant(ByteArray bytes);
  static Variant Boolean(bool value);
  // A reference is followed, so that the copy holds the value itself.
  static Variant CopyOf(const VARIANT& value);

  Variant(const Variant& other) : Variant(CopyOf(other)) {}
  Variant(Variant&& other) noexcept : VARIANT(other.Detach()) {}
  Variant& operator=(Variant other) noexcept {
    std::swap<VARIANT>(*this, other);
    return *this;
  }
  ~Variant() { VariantClear(this); }

  VARIANT Detach() { return std::exchange<VARIANT>(*this, VARIANT()); }
  VARIANT* Put() {
    VariantClear(this);
    return this;
  }
};

// What an optional argument holds when the caller left it out.
inline bool IsOmitted(const VARIANT& value) { return value.vt == VT_EMPTY || value.vt == VT_ERROR; }

// By Automation's rules. Each gives nothing when the value does not convert.
std::optional<Variant> ConvertTo(VARTYPE type, const VARIANT& value);
std::optional<long> AsLong(const VARIANT& value);
std::optional<std::string> AsAnsiText(const VARIANT& value);
