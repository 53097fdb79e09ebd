// Reference counts, interface lookup and aggregation.
//
//   class Thing : public ComObject<Dispatch<IThing>, ErrorSupport<IThing>> {
//     void* FindInterface(REFIID iid) override { return FindAmong<IThing, IDispatch, ISupportErrorInfo>(this, iid); }
//   };
//   const ComPtr<Thing> thing = CreateObject<Thing>();
#pragma once

#include <atomic>

#include "com/boundary.h"
#include "com/com_ptr.h"

// Counts the live objects and server locks, which keep the library loaded.
void LockServer();
void UnlockServer();
bool IsServerLocked();

class ObjectCore {
 public:
  ObjectCore(const ObjectCore&) = delete;
  ObjectCore& operator=(const ObjectCore&) = delete;

  // Finishes a new object and gives out one of its interfaces. The object is gone again when that fails.
  static HRESULT Launch(ObjectCore* object, IUnknown* outer, REFIID iid, void** result);

 protected:
  ObjectCore() { LockServer(); }
  virtual ~ObjectCore() { UnlockServer(); }

  // Run while the object is whole, unlike constructor and destructor, so they may call its interfaces.
  virtual HRESULT FinalConstruct() { return S_OK; }
  virtual void FinalRelease() {}

  // Null for an interface that the object lacks. Takes no reference, and is not asked for IUnknown.
  virtual void* FindInterface(REFIID iid) = 0;

  // The aggregate's identity, or else the object's own.
  IUnknown* ControllingUnknown() const { return m_controlling; }

 private:
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(ObjectCore& object) : m_object(object) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
    STDMETHODIMP_(ULONG) Release() override;

   private:
    ObjectCore& m_object;
    std::atomic<ULONG> m_references = 1;  // the first is Launch's
  };

  InnerUnknown m_inner{*this};
  IUnknown* m_controlling = &m_inner;
};

// Each base is an interface, or a class that implements some of them but for IUnknown.
template <class... Bases>
class ComObject : public ObjectCore, public Bases... {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** result) final {
    return ControllingUnknown()->QueryInterface(iid, result);
  }
  STDMETHODIMP_(ULONG) AddRef() final { return ControllingUnknown()->AddRef(); }
  STDMETHODIMP_(ULONG) Release() final { return ControllingUnknown()->Release(); }
};

template <class... Interfaces, class Object>
void* FindAmong(Object* object, REFIID iid) {
  void* found = nullptr;
  ((found = !found && iid == __uuidof(Interfaces) ? static_cast<Interfaces*>(object) : found), ...);
  return found;
}

// Throws when the object cannot be made.
template <class Object, class... Arguments>
ComPtr<Object> CreateObject(Arguments&&... arguments) {
  auto* object = new Object(std::forward<Arguments>(arguments)...);
  ComPtr<IUnknown> identity;
  ThrowIfFailed(ObjectCore::Launch(object, nullptr, IID_IUnknown, identity.PutVoid()));
  return ComPtr<Object>(object);
}
