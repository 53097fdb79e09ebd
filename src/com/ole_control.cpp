// The control's identity, and its ties to the container.
#include "com/ole_control.h"

#include <cstddef>
#include <cstring>

#include "com/dispatch.h"
#include "com/enumerator.h"
#include "com/type_library.h"

namespace {

// SETCLIENTSITEFIRST asks the container for its site before it loads the control, so that ambient
// properties can be read by then.
constexpr DWORD kMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                              OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;

// The result of Advise is not passed on, so a sink that cannot be connected does not fail
// QuickActivate. A null sink gives cookie 0.
DWORD Connect(ConnectionPoint& point, IUnknown* sink) {
  DWORD cookie = 0;
  if (sink) point.Advise(sink, &cookie);
  return cookie;
}

}  // namespace

// The events' IID comes through a lambda because Class() is pure virtual and the derived control
// does not exist yet while these members are built. ProcessWindowMessage is bound as a member
// pointer, which still reaches an override.
OleControl::OleControl()
    : m_events(*this, [this] { return Class().events; }),
      m_propertyChanges(*this, [] { return IID_IPropertyNotifySink; }),
      m_font([this] { FontChanged(); }),
      m_window(Unknown(), std::bind_front(&OleControl::ProcessWindowMessage, this)) {}

void* OleControl::FindControlInterface(REFIID iid) {
  // IOleWindow and IPersist are each a base of several interfaces here, so a direct cast from the
  // control would be ambiguous. One path is picked for each.
  if (iid == IID_IOleWindow) return static_cast<IOleInPlaceObject*>(this);
  if (iid == IID_IPersist) return static_cast<IPersistStreamInit*>(this);
  return FindAmong<IViewObjectEx, IViewObject2, IViewObject, IOleInPlaceObjectWindowless, IOleInPlaceObject,
                   IOleInPlaceActiveObject, IOleControl, IOleObject, IPersistStreamInit, IConnectionPointContainer,
                   ISpecifyPropertyPages, IQuickActivate, IPersistStorage, IPersistPropertyBag, IDataObject,
                   IProvideClassInfo, IProvideClassInfo2>(this, iid);
}

// Converting to `type` lets callers read the matching member, such as boolVal or bstrVal, without
// looking at the variant's type first.
std::optional<Variant> OleControl::AmbientProperty(DISPID property, VARTYPE type) const {
  const auto ambients = Query<IDispatch>(m_site.Get());
  Variant value;
  if (!ambients || FAILED(GetProperty(*ambients, property, value)) || IsOmitted(value)) return {};
  return ConvertTo(type, value);
}

std::optional<bool> OleControl::AmbientUserMode() const {
  const auto mode = AmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL);
  // No answer stays distinct from false. VARIANT_TRUE is -1, hence the comparison with
  // VARIANT_FALSE.
  return mode ? std::optional(mode->boolVal != VARIANT_FALSE) : std::nullopt;
}

std::string OleControl::AmbientDisplayName() const {
  const auto name = AmbientProperty(DISPID_AMBIENT_DISPLAYNAME, VT_BSTR);
  return name ? AnsiTextOf(name->bstrVal) : std::string();
}

void OleControl::FireOnChanged(DISPID property) {
  // The cast relies on the sinks being held as the interface that m_propertyChanges was
  // constructed with.
  m_propertyChanges.ForEachSink([&](IUnknown* sink) { static_cast<IPropertyNotifySink*>(sink)->OnChanged(property); });
}

void OleControl::FontChanged() {
  // A sink may drop the last reference to the control while it is being told. The control takes up
  // the new font first, so that a container which redraws at once sees it.
  const ComPtr keepAlive(this);
  OnFontChanged();
  FireOnChanged(DISPID_FONT);
  FireViewChange();
}

STDMETHODIMP OleControl::SetClientSite(IOleClientSite* site) {
  m_site = ComPtr(site);
  return S_OK;
}

STDMETHODIMP OleControl::Close(DWORD saveOption) {
  const ComPtr keepAlive(this);
  InPlaceDeactivate();
  // Every option but OLECLOSE_NOSAVE saves a dirty control, without a prompt. The local copies of
  // the site and the sinks keep them alive if a callback replaces or clears the members.
  if (const auto site = m_site; site && saveOption != OLECLOSE_NOSAVE && IsDirty() == S_OK) site->SaveObject();
  if (const auto sinks = m_objectSinks) sinks->SendOnClose();
  return S_OK;
}

STDMETHODIMP OleControl::EnumVerbs(IEnumOLEVERB** result) {
  return ReturnThrough(result, [] {
    const auto make = [](size_t) {
      // The caller frees the verb's name, so each element gets a newly allocated string.
      return OLEVERB{OLEIVERB_PRIMARY, NewTaskString(L"&Properties..."), 0, OLEVERBATTRIB_ONCONTAINERMENU};
    };
    return Enumerator<IEnumOLEVERB, OLEVERB>::Over({1, make});
  });
}

STDMETHODIMP OleControl::GetUserType(DWORD /*form*/, LPOLESTR* result) {
  return ReturnThrough(result, [&] { return NewTaskString(Class().userType); });
}

STDMETHODIMP OleControl::SetExtent(DWORD aspect, SIZEL* extent) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!extent) return E_POINTER;
  // Comes before the refusal below, so that a container may repeat the current size even to a
  // control that sizes itself. With an extent of 5080 by 5080 and m_sizesItself set, 5080 by 5080
  // gives S_OK and 5080 by 2540 gives E_FAIL.
  if (extent->cx == m_extent.cx && extent->cy == m_extent.cy) return S_OK;
  if (m_sizesItself) return E_FAIL;
  m_extent = *extent;
  FireViewChange();
  return S_OK;
}

STDMETHODIMP OleControl::GetExtent(DWORD aspect, SIZEL* result) {
  if (aspect != DVASPECT_CONTENT) return Refuse(result, DV_E_DVASPECT);
  return ReturnThrough(result, [&] { return m_extent; });
}

STDMETHODIMP OleControl::Advise(IAdviseSink* sink, DWORD* cookie) {
  if (!sink || !cookie) return Refuse(cookie, E_POINTER);
  // The holder is made for the first sink. Until then the methods below answer for an empty list:
  // no cookie is known, and the enumerator is null with S_OK.
  if (!m_objectSinks && FAILED(CreateOleAdviseHolder(m_objectSinks.Put()))) return E_OUTOFMEMORY;
  return m_objectSinks->Advise(sink, cookie);
}

STDMETHODIMP OleControl::Unadvise(DWORD cookie) {
  return m_objectSinks ? m_objectSinks->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

STDMETHODIMP OleControl::EnumAdvise(IEnumSTATDATA** result) {
  if (!result) return E_POINTER;
  return m_objectSinks ? m_objectSinks->EnumAdvise(result) : Refuse(result, S_OK);
}

STDMETHODIMP OleControl::GetMiscStatus(DWORD aspect, DWORD* result) {
  return ReturnThrough(result, [&] { return aspect == DVASPECT_CONTENT ? kMiscStatus : 0; });
}

// The control has no mnemonics.
STDMETHODIMP OleControl::GetControlInfo(CONTROLINFO* result) {
  return ReturnThrough(result, [] { return CONTROLINFO{sizeof(CONTROLINFO), nullptr, 0, 0}; });
}

STDMETHODIMP OleControl::FreezeEvents(BOOL freeze) {
  // Freezes nest. Without the floor at 0, a surplus thaw would leave -1, and the next freeze would
  // only bring the count to 0, with events still firing.
  m_freezeCount = std::max(m_freezeCount + (freeze ? 1 : -1), 0);
  return S_OK;
}

STDMETHODIMP OleControl::QuickActivate(QACONTAINER* container, QACONTROL* control) {
  if (!container || !control) return E_POINTER;
  // Older containers pass shorter records.
  if (container->cbSize < offsetof(QACONTAINER, dwAmbientFlags)) return E_INVALIDARG;
  // The fields read from the container's record all lie before dwAmbientFlags, which is why the
  // size check stops there. The site goes in first, so that it is in place when the sinks are
  // connected.
  SetClientSite(container->pClientSite);
  if (container->pAdviseSink) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);

  QACONTROL answer{};
  answer.cbSize = control->cbSize;
  answer.dwMiscStatus = kMiscStatus;
  GetViewStatus(&answer.dwViewStatus);
  answer.dwEventCookie = Connect(m_events, container->pUnkEventSink);
  answer.dwPropNotifyCookie = Connect(m_propertyChanges, container->pPropertyNotifySink);
  // Copies no more than the caller has room for: with a cbSize of 20, the last DWORD of the
  // 24-byte record is left out. A larger cbSize is kept as given, and the bytes past the record
  // stay untouched.
  std::memcpy(control, &answer, std::min<size_t>(control->cbSize, sizeof answer));
  return S_OK;
}

STDMETHODIMP OleControl::GetClassInfo(ITypeInfo** result) {
  // Detach hands the reference over to the caller, who must release it.
  return ReturnThrough(result, [&] { return LoadOwnTypeInfo(Class().clsid).Detach(); });
}

STDMETHODIMP OleControl::GetGUID(DWORD kind, GUID* result) {
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return Refuse(result, E_INVALIDARG);
  // The same IID that m_events offers, so a container can find the connection point with it.
  return ReturnThrough(result, [&] { return Class().events; });
}
