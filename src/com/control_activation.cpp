// Verbs, in-place activation and the focus. Every call of the container may call back into the control, deactivate it
// or release it, so what is called is held in a local first.
#include "com/boundary.h"
#include "com/ole_control.h"
#include "platform/scope.h"

namespace {

struct WindowContext {
  explicit WindowContext(IOleInPlaceSite& site) {
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    status = site.GetWindowContext(frame.Put(), document.Put(), &position, &clip, &frameInfo);
  }

  HRESULT status;
  ComPtr<IOleInPlaceFrame> frame;
  ComPtr<IOleInPlaceUIWindow> document;
  RECT position{};
  RECT clip{};
};

HRESULT AnnounceActivation(IOleInPlaceSite& site) {
  const auto extended = Query<IOleInPlaceSiteEx>(&site);
  BOOL needsNoRedraw = FALSE;
  return extended ? extended->OnInPlaceActivateEx(&needsNoRedraw, 0) : site.OnInPlaceActivate();
}

}  // namespace

STDMETHODIMP OleControl::DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND parent, const RECT*) {
  const ComPtr keepAlive(this);
  return ComBoundary([&]() -> HRESULT {
    // Only a designer's double click means the pages. A container that says nothing is running its form.
    const auto primary = [&] { return AmbientUserMode().value_or(true) ? UIActivate() : ShowPropertyPages(parent); };
    switch (verb) {
      case OLEIVERB_PRIMARY:
        return primary();
      case OLEIVERB_PROPERTIES:
        return ShowPropertyPages(parent);
      case OLEIVERB_SHOW:
      case OLEIVERB_INPLACEACTIVATE:
        return InPlaceActivate();
      case OLEIVERB_UIACTIVATE:
        return UIActivate();
      case OLEIVERB_HIDE:
        return Hide();
      case OLEIVERB_OPEN:
      case OLEIVERB_DISCARDUNDOSTATE:
        return S_OK;
      default:
        if (verb < 0) return E_NOTIMPL;
        ThrowIfFailed(primary());
        return OLEOBJ_S_INVALIDVERB;
    }
  });
}

HRESULT OleControl::InPlaceActivate() {
  const ComPtr<IOleClientSite> clientSite = m_site;
  const auto site = m_inPlaceSite ? m_inPlaceSite : Query<IOleInPlaceSite>(clientSite.Get());
  if (!site) return clientSite ? E_NOINTERFACE : E_UNEXPECTED;
  if (!m_inPlaceSite) {
    if (const HRESULT consent = site->CanInPlaceActivate(); consent != S_OK) return FAILED(consent) ? consent : E_FAIL;
    m_inPlaceSite = site;
    AnnounceActivation(*site);
    if (!m_inPlaceSite) return E_FAIL;
  }
  if (const HRESULT status = PlaceWindow(*site); FAILED(status)) {
    InPlaceDeactivate();
    return status;
  }
  if (clientSite) clientSite->ShowObject();
  return S_OK;
}

HRESULT OleControl::PlaceWindow(IOleInPlaceSite& site) {
  HWND parent = nullptr;
  if (const HRESULT status = site.GetWindow(&parent); FAILED(status)) return status;
  const WindowContext context(site);
  if (FAILED(context.status)) return context.status;
  if (!ControlWindow() && !m_window.Create(parent, context.position, WS_CLIPCHILDREN | WS_CLIPSIBLINGS)) {
    return LastErrorResult();
  }
  SetObjectRects(&context.position, &context.clip);
  ShowWindow(ControlWindow(), SW_SHOWNA);
  return S_OK;
}

HRESULT OleControl::UIActivate() {
  const ComPtr keepAlive(this);
  if (!IsWindowVisible(ControlWindow())) {
    if (const HRESULT status = InPlaceActivate(); FAILED(status)) return status;
  }
  const ComPtr<IOleInPlaceSite> site = m_inPlaceSite;
  if (!site) return E_FAIL;
  if (std::exchange(m_isUIActive, true)) return S_OK;
  if (const HRESULT status = site->OnUIActivate(); FAILED(status)) {
    m_isUIActive = false;
    return status;
  }
  if (m_isUIActive) SetActiveObject(this);
  if (m_isUIActive && ControlWindow() && !HasFocus()) SetFocus(ControlWindow());
  return S_OK;
}

void OleControl::SetActiveObject(IOleInPlaceActiveObject* object) {
  const ComPtr<IOleInPlaceSite> site = m_inPlaceSite;
  if (!site) return;
  const WindowContext context(*site);
  for (IOleInPlaceUIWindow* window : {static_cast<IOleInPlaceUIWindow*>(context.frame.Get()), context.document.Get()}) {
    if (!window) continue;
    window->SetActiveObject(object, nullptr);
    // The container may keep its own tools.
    if (object) window->SetBorderSpace(nullptr);
  }
}

STDMETHODIMP OleControl::UIDeactivate() {
  if (!std::exchange(m_isUIActive, false)) return S_OK;
  const ComPtr keepAlive(this);
  SetActiveObject(nullptr);
  if (const auto site = m_inPlaceSite) site->OnUIDeactivate(FALSE);
  return S_OK;
}

STDMETHODIMP OleControl::InPlaceDeactivate() {
  const ComPtr keepAlive(this);
  UIDeactivate();
  const ComPtr<IOleInPlaceSite> site = std::move(m_inPlaceSite);
  DestroyControlWindow();
  if (site) site->OnInPlaceDeactivate();
  return S_OK;
}

// The window stays, and with it whatever its children are doing.
HRESULT OleControl::Hide() {
  UIDeactivate();
  if (ControlWindow()) ShowWindow(ControlWindow(), SW_HIDE);
  return S_OK;
}

STDMETHODIMP OleControl::GetWindow(HWND* result) {
  if (!result) return E_POINTER;
  *result = ControlWindow();
  return *result ? S_OK : E_FAIL;
}

STDMETHODIMP OleControl::SetObjectRects(const RECT* position, const RECT* clip) {
  if (!position) return E_POINTER;
  const HWND window = ControlWindow();
  if (!window) return S_OK;
  HRGN region = nullptr;  // becomes the window's
  if (RECT visible; clip && IntersectRect(&visible, position, clip) && !EqualRect(&visible, position)) {
    OffsetRect(&visible, -position->left, -position->top);
    region = CreateRectRgnIndirect(&visible);
  }
  SetWindowRgn(window, region, TRUE);
  SetWindowPos(window, nullptr, position->left, position->top, position->right - position->left,
               position->bottom - position->top, SWP_NOZORDER | SWP_NOACTIVATE);
  return S_OK;
}

bool OleControl::HasFocus() const { return IsWithinControl(GetFocus()); }

bool OleControl::IsWithinControl(HWND window) const {
  return window && (window == ControlWindow() || IsChild(ControlWindow(), window));
}

void OleControl::ReportFocus(bool hasFocus, HWND other) {
  if (!IsInPlaceActive() || IsWithinControl(other)) return;
  if (const auto site = Query<IOleControlSite>(m_site.Get())) site->OnFocus(hasFocus);
}

MessageResult OleControl::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  // A designer selects the control by its own means.
  const auto activateForUser = [&] {
    if (IsInPlaceActive() && AmbientUserMode().value_or(true)) UIActivate();
  };
  switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SETFOCUS:
      activateForUser();
      ReportFocus(true, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_KILLFOCUS:
      ReportFocus(false, reinterpret_cast<HWND>(wParam));
      return 0;
    case WM_MOUSEACTIVATE:
      activateForUser();
      return {};
    default:
      return {};
  }
}

HRESULT OleControl::ShowPropertyPages(HWND parent) {
  const ComPtr keepAlive(this);
  if (const auto site = Query<IOleControlSite>(m_site.Get()); site && SUCCEEDED(site->ShowPropertyFrame())) return S_OK;
  CAUUID pages{};
  if (const HRESULT status = GetPages(&pages); FAILED(status)) return status;
  const ScopeExit free([&] { CoTaskMemFree(pages.pElems); });
  const auto locale = AmbientProperty(DISPID_AMBIENT_LOCALEID, VT_I4);
  IUnknown* self = &Unknown();
  return OleCreatePropertyFrame(parent, 0, 0, Class().userType, 1, &self, pages.cElems, pages.pElems,
                                locale ? locale->lVal : LOCALE_USER_DEFAULT, 0, nullptr);
}
