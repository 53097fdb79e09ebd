// Owners of kernel and GDI objects.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>
#include <utility>

// Windows says "no handle" in two ways.
inline bool IsHandle(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : m_handle(IsHandle(handle) ? handle : nullptr) {}
  UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle other) noexcept {
    std::swap(m_handle, other.m_handle);
    return *this;
  }
  ~UniqueHandle() { Close(); }

  explicit operator bool() const { return m_handle != nullptr; }
  HANDLE Get() const { return m_handle; }
  HANDLE Release() { return std::exchange(m_handle, nullptr); }
  // False when the system could not close it.
  bool Close() { return m_handle == nullptr || CloseHandle(Release()); }

 private:
  HANDLE m_handle = nullptr;
};

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};

template <class Handle>
using UniqueGdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

// Keeps an object selected into a device context for a scope. A null object leaves the context as it is.
class ScopedSelection {
 public:
  ScopedSelection(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(object ? SelectObject(dc, object) : nullptr) {}
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;
  ~ScopedSelection() {
    if (m_previous) SelectObject(m_dc, m_previous);
  }

 private:
  HDC m_dc;
  HGDIOBJ m_previous;
};

// The device context of a window's client area, or of the screen for a null window.
class ClientDC {
 public:
  explicit ClientDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
  ClientDC(const ClientDC&) = delete;
  ClientDC& operator=(const ClientDC&) = delete;
  ~ClientDC() { ReleaseDC(m_window, m_dc); }

  HDC Get() const { return m_dc; }

 private:
  HWND m_window;
  HDC m_dc;
};
