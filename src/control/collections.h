// The control's two read-only collections of names.
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/enumerator.h"
#include "portwright_control.h"

class CTapiApp;

template <class Interface>
class NameCollection : public ComObject<Dispatch<Interface>> {
 public:
  STDMETHODIMP get__NewEnum(IUnknown** result) override {
    return EnumerateStrings(m_names, static_cast<Interface*>(this), result);
  }

  STDMETHODIMP get_Item(long index, BSTR* result) override {
    return ReturnThrough(result, [&] {
      if (index < 1) throw ComError(E_INVALIDARG);
      if (static_cast<size_t>(index) > m_names.size()) throw ComError(E_FAIL);
      return Bstr(m_names[index - 1]).Detach();
    });
  }

  STDMETHODIMP get_Count(long* result) override {
    return ReturnThrough(result, [&] { return static_cast<long>(m_names.size()); });
  }

 protected:
  std::vector<std::string> m_names;

 private:
  void* FindInterface(REFIID iid) override { return FindAmong<Interface, IDispatch>(this, iid); }
};

// The serial ports, from the highest number down, and then the data modems.
class CCommPort final : public NameCollection<ICommPort> {
 public:
  // Keeps a list that is less than two seconds old.
  void Refresh(const CTapiApp& tapi);
  void FillComboBox(HWND combo) const;

 private:
  void AddPorts();
  void AddModems(const CTapiApp& tapi);

  DWORD m_dwLastRefresh = 0;
};

class CTapiLocation final : public NameCollection<ITapiLocation> {
 public:
  // Does nothing once it has succeeded.
  void Fill(const CTapiApp& tapi);

 private:
  bool m_bFilled = false;
};
