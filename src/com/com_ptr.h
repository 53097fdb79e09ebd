#pragma once

#include <windows.h>

#include <ole2.h>

#include <utility>

// Holds one reference on an object.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a reference of its own.
  explicit ComPtr(Interface* object) : m_object(object) {
    if (m_object) m_object->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.m_object) {}
  ComPtr(ComPtr&& other) noexcept : m_object(other.Detach()) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }
  ~ComPtr() { Reset(); }

  explicit operator bool() const { return m_object != nullptr; }
  Interface* operator->() const { return m_object; }
  Interface& operator*() const { return *m_object; }
  Interface* Get() const { return m_object; }

  // Empty before the release, which may call back into the holder.
  void Reset() {
    if (Interface* object = Detach()) object->Release();
  }
  // Hands the reference to the caller.
  Interface* Detach() { return std::exchange(m_object, nullptr); }

  // For a call that gives a reference through an out parameter.
  Interface** Put() {
    Reset();
    return &m_object;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  // Gives a caller a reference of its own, or null.
  template <class Base>
  HRESULT CopyTo(Base** result) const {
    if (!result) return E_POINTER;
    *result = ComPtr(*this).Detach();
    return S_OK;
  }

 private:
  Interface* m_object = nullptr;
};

// Empty when the object is null or lacks the interface.
template <class Wanted, class Object>
ComPtr<Wanted> Query(Object* object, REFIID iid = __uuidof(Wanted)) {
  ComPtr<Wanted> result;
  if (object) object->QueryInterface(iid, result.PutVoid());
  return result;
}
