// Where exceptions become HRESULTs.
#pragma once

#include <windows.h>

#include <exception>
#include <new>
#include <type_traits>

class ComError : public std::exception {
 public:
  explicit ComError(HRESULT result) : m_result(result) {}

  HRESULT Result() const { return m_result; }
  const char* what() const noexcept override { return "A COM call failed."; }

 private:
  HRESULT m_result;
};

inline void ThrowIfFailed(HRESULT result) {
  if (FAILED(result)) throw ComError(result);
}

inline HRESULT LastErrorResult() {
  const DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// The body of a COM method. One that returns nothing gives S_OK.
template <class Body>
HRESULT ComBoundary(Body&& body) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
      body();
      return S_OK;
    } else {
      return body();
    }
  } catch (const ComError& error) {
    return error.Result();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// A COM method with one out parameter, which gets what `make` returns, or zero after a failure.
template <class Value, class Make>
HRESULT ReturnThrough(Value* result, Make&& make) noexcept {
  if (!result) return E_POINTER;
  *result = Value();
  return ComBoundary([&] { *result = make(); });
}
