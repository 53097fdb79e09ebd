// Outgoing interfaces.
#pragma once

#include <windows.h>

#include <ocidl.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "com/com_ptr.h"

class ConnectionPoint;

// Offers the connection points that name it as their container, which may be none.
class ConnectionPointContainer : public IConnectionPointContainer {
 public:
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** result) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** result) override;

 private:
  friend class ConnectionPoint;

  std::vector<ConnectionPoint*> m_points;
};

// A member of the object that it serves, whose reference count it shares.
class ConnectionPoint final : public IConnectionPoint {
 public:
  // The interface is asked for when it is needed, as a base class cannot know it while it is being constructed.
  ConnectionPoint(ConnectionPointContainer& container, std::function<IID()> iid);
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  // In the order of connection. A sink may connect or disconnect any sink, or release the object's last reference: the
  // object then ends as this returns, unless the caller holds a reference too.
  void ForEachSink(const std::function<void(IUnknown* sink)>& call) noexcept;
  // An event of a dispatch interface, with its arguments from first to last. What the sinks answer is ignored.
  void Fire(DISPID event, std::initializer_list<VARIANT> arguments = {}) noexcept;

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override { return m_container.AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_container.Release(); }

  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** result) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** result) override;

 private:
  friend class ConnectionPointContainer;
  using Connections = std::vector<std::pair<DWORD, ComPtr<IUnknown>>>;

  Connections Snapshot() const { return {m_sinks.begin(), m_sinks.end()}; }

  ConnectionPointContainer& m_container;
  const std::function<IID()> m_iid;
  std::map<DWORD, ComPtr<IUnknown>> m_sinks;  // by cookie; each is really of the outgoing interface
  DWORD m_lastCookie = 0;
};

// An event's argument that the handler may change. A VARIANT_BOOL is a short too, so it needs VT_BOOL said.
VARIANT ByReference(short& value, VARTYPE type = VT_I2);
VARIANT ByReference(float& value);
