#include "com/connection_point.h"

#include <olectl.h>

#include "com/enumerator.h"
#include "platform/scope.h"

namespace {

VARIANT ReferenceTo(void* value, VARTYPE type) {
  VARIANT reference{};
  reference.vt = VT_BYREF | type;
  reference.byref = value;
  return reference;
}

}  // namespace

STDMETHODIMP ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** result) {
  return ReturnThrough(result, [&] {
    const auto make = [self = ComPtr(this)](size_t index) { return ComPtr(self->m_points[index]).Detach(); };
    return Enumerator<IEnumConnectionPoints, IConnectionPoint*>::Over({m_points.size(), make});
  });
}

STDMETHODIMP ConnectionPointContainer::FindConnectionPoint(REFIID iid, IConnectionPoint** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  for (ConnectionPoint* point : m_points) {
    if (point->m_iid() == iid) return ComPtr(point).CopyTo(result);
  }
  return CONNECT_E_NOCONNECTION;
}

ConnectionPoint::ConnectionPoint(ConnectionPointContainer& container, std::function<IID()> iid)
    : m_container(container), m_iid(std::move(iid)) {
  container.m_points.push_back(this);
}

void ConnectionPoint::ForEachSink(const std::function<void(IUnknown*)>& call) noexcept {
  if (m_sinks.empty()) return;
  const ComPtr keepAlive(this);
  WithoutThrowing([&] {
    for (const auto& [cookie, sink] : Snapshot()) {
      if (m_sinks.contains(cookie)) call(sink.Get());
    }
  });
}

void ConnectionPoint::Fire(DISPID event, std::initializer_list<VARIANT> arguments) noexcept {
  const auto invoke = [&](IUnknown* sink) {
    // Each sink gets a copy of its own, since some convert their arguments in place.
    std::vector<VARIANT> reversed(std::rbegin(arguments), std::rend(arguments));
    DISPPARAMS parameters{reversed.data(), nullptr, reversed.size(), 0};
    static_cast<IDispatch*>(sink)->Invoke(event, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr,
                                          nullptr, nullptr);
  };
  ForEachSink(std::ref(invoke));
}

STDMETHODIMP ConnectionPoint::QueryInterface(REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = ComPtr(static_cast<IConnectionPoint*>(FindAmong<IUnknown, IConnectionPoint>(this, iid))).Detach();
  return *result ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP ConnectionPoint::GetConnectionInterface(IID* iid) {
  return ReturnThrough(iid, [&] { return m_iid(); });
}

STDMETHODIMP ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** result) {
  return ComPtr(&m_container).CopyTo(result);
}

STDMETHODIMP ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  return ReturnThrough(cookie, [&] {
    if (!sink) throw ComError(E_POINTER);
    ComPtr<IUnknown> outgoing = Query<IUnknown>(sink, m_iid());
    if (!outgoing) throw ComError(CONNECT_E_CANNOTCONNECT);
    m_sinks.emplace(++m_lastCookie, std::move(outgoing));
    return m_lastCookie;
  });
}

STDMETHODIMP ConnectionPoint::Unadvise(DWORD cookie) {
  // Released only when it is out of the map, as the sink's end may call back.
  const auto connection = m_sinks.extract(cookie);
  return connection ? S_OK : CONNECT_E_NOCONNECTION;
}

STDMETHODIMP ConnectionPoint::EnumConnections(IEnumConnections** result) {
  return ReturnThrough(result, [&] {
    const auto make = [connections = Snapshot()](size_t index) {
      auto [cookie, sink] = connections[index];
      return CONNECTDATA{sink.Detach(), cookie};
    };
    return Enumerator<IEnumConnections, CONNECTDATA>::Over({m_sinks.size(), make});
  });
}

VARIANT ByReference(short& value, VARTYPE type) { return ReferenceTo(&value, type); }
VARIANT ByReference(float& value) { return ReferenceTo(&value, VT_R4); }
