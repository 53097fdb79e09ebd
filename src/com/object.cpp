#include "com/object.h"

#include "platform/scope.h"

namespace {

// Far from zero, so that references taken and given back while an object ends do not end it again.
constexpr ULONG kEnding = 0x40000000;

std::atomic<long> serverLocks;

}  // namespace

void LockServer() { ++serverLocks; }
void UnlockServer() { --serverLocks; }
bool IsServerLocked() { return serverLocks > 0; }

HRESULT ObjectCore::Launch(ObjectCore* object, IUnknown* outer, REFIID iid, void** result) {
  HRESULT status = ComBoundary([&] { return object->FinalConstruct(); });
  if (SUCCEEDED(status)) {
    // Not earlier: an outer object that is still being made may not survive a reference taken and given back.
    if (outer) object->m_controlling = outer;
    status = object->m_inner.QueryInterface(iid, result);
  }
  object->m_inner.Release();
  return status;
}

STDMETHODIMP ObjectCore::InnerUnknown::QueryInterface(REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = iid == IID_IUnknown ? this : m_object.FindInterface(iid);
  if (!*result) return E_NOINTERFACE;
  static_cast<IUnknown*>(*result)->AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ObjectCore::InnerUnknown::Release() {
  if (const ULONG left = --m_references) return left;
  m_references = kEnding;
  // An outer object releases this one from its own destructor.
  m_object.m_controlling = this;
  WithoutThrowing([&] { m_object.FinalRelease(); });
  delete &m_object;
  return 0;
}
