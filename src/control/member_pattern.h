// What all of IKelComm's members have in common, for the files that define them.
//
// A host's value becomes a bool, a long or a Bstr, by its type in the interface. That decides how it is stored, how the
// log shows it and what the comm object is given.
#pragma once

#include <type_traits>

#include "control/comm_calls.h"
#include "control/kel_comm_ctl.h"

// The run-time errors of Visual Basic that hosts test for.
inline constexpr HRESULT kControlError = static_cast<HRESULT>(0x800A0000);
inline constexpr HRESULT kIllegalCall = static_cast<HRESULT>(0x800A0005);
inline constexpr HRESULT kTypeMismatch = static_cast<HRESULT>(0x800A000D);
inline constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x800A0035);

inline constexpr char kCannotWrite[] = "Cannot write to the communications port.";

// In place of a member's name in the log.
inline constexpr const char* kUnlogged = nullptr;

inline bool FromHost(VARIANT_BOOL value) { return value != 0; }
inline long FromHost(long value) { return value; }
inline Bstr FromHost(BSTR value) { return Bstr::CopyOf(value); }
template <class Enumeration>
requires std::is_enum_v<Enumeration>
long FromHost(Enumeration value) { return value; }

inline VARIANT_BOOL ToHost(bool value) { return ToVariantBool(value); }
inline long ToHost(long value) { return value; }
inline BSTR ToHost(Bstr value) { return value.Detach(); }

// Hands a value to one of the comm object's setters.
template <class Setter, class Value>
void PushValue(HWND window, const Setter& setter, const Value& value) {
  if constexpr (std::is_same_v<Value, Bstr>) {
    setter(window, value.Ansi().c_str());
  } else {
    setter(window, value);
  }
}

// In place of the setter of a value that the comm object does not need.
inline constexpr auto kStoredOnly = [](HWND, auto) {};

template <class Body>
HRESULT CKelCommCtl::Run(Body&& body) noexcept {
  const ComPtr<IKelComm> keepAlive(this);
  return ComBoundary(body);
}

template <class Result, class Body>
HRESULT CKelCommCtl::Return(Result* result, Body&& body) noexcept {
  const ComPtr<IKelComm> keepAlive(this);
  return ReturnThrough(result, body);
}

template <class Result, class Source>
HRESULT CKelCommCtl::Get(const char* name, Result* result, const Source& source) noexcept {
  return Return(result, [&] {
    using Value = decltype(FromHost(*result));
    Value value = [&] {
      if constexpr (std::is_invocable_v<Source, HWND>) {
        return Value(source(GetCommWindow()));
      } else {
        return Value(source);
      }
    }();
    if (name) LogGet(name, value);
    return static_cast<Result>(ToHost(std::move(value)));
  });
}

template <class Given, class Setter>
HRESULT CKelCommCtl::Put(const char* name, Given given, const Setter& setter) noexcept {
  decltype(FromHost(given)) unstored{};
  return PutStored(name, unstored, given, setter);
}

template <class Field, class Given, class Setter>
HRESULT CKelCommCtl::PutStored(const char* name, Field& field, Given given, const Setter& setter,
                               DISPID notifies) noexcept {
  return Run([&] {
    // A copy, because a handler that runs inside the setter may set the property again.
    const Field value = field = FromHost(given);
    PushValue(GetCommWindow(), setter, value);
    if (name) LogPut(name, value);
    if (notifies != DISPID_UNKNOWN) FireOnChanged(notifies);
  });
}
