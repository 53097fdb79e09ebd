#include "com/class_object.h"

namespace {

class ClassObject final : public ComObject<IClassFactory> {
 public:
  explicit ClassObject(const ObjectMapEntry& entry) : m_entry(entry) {}

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** result) override {
    if (!result) return E_POINTER;
    *result = nullptr;
    // Only through IUnknown can an outer object control the life of the inner one.
    if (outer && iid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
    return ComBoundary([&] { return Launch(m_entry.create(), outer, iid, result); });
  }

  STDMETHODIMP LockServer(BOOL lock) override {
    lock ? ::LockServer() : UnlockServer();
    return S_OK;
  }

 private:
  void* FindInterface(REFIID iid) override { return FindAmong<IClassFactory>(this, iid); }

  const ObjectMapEntry& m_entry;
};

}  // namespace

HRESULT GetClassObject(std::span<const ObjectMapEntry> objectMap, REFCLSID clsid, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  for (const ObjectMapEntry& entry : objectMap) {
    if (entry.clsid != clsid) continue;
    return ComBoundary([&] { return CreateObject<ClassObject>(entry)->QueryInterface(iid, result); });
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}
