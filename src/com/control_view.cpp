// The control's picture: in its window, on a container's device context and as a metafile.
#include "com/enumerator.h"
#include "com/ole_control.h"
#include "platform/handle.h"
#include "platform/scope.h"

namespace {

constexpr FORMATETC kPictureFormat{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};

// The control is opaque all over, so these are one picture.
bool IsWholePicture(DWORD aspect) { return aspect == DVASPECT_CONTENT || aspect == DVASPECT_OPAQUE; }

RECT PixelBounds(SIZEL extent) {
  constexpr int kUnitsPerInch = 2540;
  const ClientDC screen(nullptr);
  return {0, 0, MulDiv(extent.cx, GetDeviceCaps(screen.Get(), LOGPIXELSX), kUnitsPerInch),
          MulDiv(extent.cy, GetDeviceCaps(screen.Get(), LOGPIXELSY), kUnitsPerInch)};
}

HRESULT AnswerHitTest(DWORD aspect, bool isHit, DWORD* result) {
  return ReturnThrough(result, [&] {
    if (!IsWholePicture(aspect)) throw ComError(DV_E_DVASPECT);
    return isHit ? HITRESULT_HIT : HITRESULT_OUTSIDE;
  });
}

}  // namespace

void OleControl::Paint(HDC givenDc) {
  const HWND window = ControlWindow();
  PAINTSTRUCT painting{};
  const HDC dc = givenDc ? givenDc : BeginPaint(window, &painting);
  const ScopeExit end([&] {
    if (!givenDc) EndPaint(window, &painting);
  });
  RECT client{};
  GetClientRect(window, &client);
  if (dc) OnDraw(dc, client);
}

void OleControl::FireViewChange() {
  const ComPtr keepAlive(this);
  if (const auto sinks = m_dataSinks) sinks->SendOnDataChange(this, 0, 0);
  if (ControlWindow()) {
    InvalidateRect(ControlWindow(), nullptr, TRUE);
  } else if (const auto sink = m_viewSink) {
    if (m_viewFlags & ADVF_ONLYONCE) m_viewSink.Reset();
    sink->OnViewChange(DVASPECT_CONTENT, -1);
  }
}

STDMETHODIMP OleControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, const RECTL* bounds,
                              const RECTL*, BOOL(WINAPI*)(ULONG_PTR), ULONG_PTR) {
  if (!IsWholePicture(aspect) && aspect != DVASPECT_DOCPRINT) return DV_E_DVASPECT;
  if (!dc || !bounds) return E_INVALIDARG;
  const ComPtr keepAlive(this);
  SaveDC(dc);
  const ScopeExit restore([&] { RestoreDC(dc, -1); });
  return ComBoundary([&] { return OnDraw(dc, {bounds->left, bounds->top, bounds->right, bounds->bottom}); });
}

STDMETHODIMP OleControl::SetAdvise(DWORD /*aspects*/, DWORD flags, IAdviseSink* sink) {
  const bool wantsOneNow = sink && (flags & ADVF_PRIMEFIRST);
  m_viewSink = ComPtr(wantsOneNow && (flags & ADVF_ONLYONCE) ? nullptr : sink);
  m_viewFlags = flags;
  if (wantsOneNow) sink->OnViewChange(DVASPECT_CONTENT, -1);
  return S_OK;
}

STDMETHODIMP OleControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects) *aspects = DVASPECT_CONTENT;
  if (flags) *flags = m_viewFlags;
  return sink ? m_viewSink.CopyTo(sink) : S_OK;
}

STDMETHODIMP OleControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* result) {
  return GetExtent(IsWholePicture(aspect) ? DWORD{DVASPECT_CONTENT} : aspect, result);
}

STDMETHODIMP OleControl::GetRect(DWORD aspect, RECTL* result) {
  if (!IsWholePicture(aspect)) return Refuse(result, DV_E_DVASPECT);
  return ReturnThrough(result, [&] { return RECTL{0, 0, m_extent.cx, m_extent.cy}; });
}

STDMETHODIMP OleControl::GetViewStatus(DWORD* result) {
  return ReturnThrough(result, [] { return VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND; });
}

STDMETHODIMP OleControl::QueryHitPoint(DWORD aspect, const RECT* bounds, POINT point, LONG, DWORD* result) {
  return bounds ? AnswerHitTest(aspect, PtInRect(bounds, point), result) : E_POINTER;
}

STDMETHODIMP OleControl::QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* area, LONG, DWORD* result) {
  RECT common;
  return bounds && area ? AnswerHitTest(aspect, IntersectRect(&common, bounds, area), result) : E_POINTER;
}

// Any size suits the control.
STDMETHODIMP OleControl::GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO* sizing,
                                          SIZEL* result) {
  if (!sizing || !result) return E_POINTER;
  if (!IsWholePicture(aspect)) return DV_E_DVASPECT;
  *result = sizing->dwExtentMode == DVEXTENT_CONTENT ? m_extent : sizing->sizelProposed;
  return S_OK;
}

HGLOBAL OleControl::DrawMetafilePicture() {
  const HDC dc = CreateMetaFileA(nullptr);
  if (!dc) throw std::bad_alloc();
  const RECT bounds = PixelBounds(m_extent);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, bounds.right, bounds.bottom, nullptr);
  const HRESULT status = ComBoundary([&] { return OnDraw(dc, bounds); });
  const HMETAFILE metafile = CloseMetaFile(dc);
  const HGLOBAL memory = metafile && SUCCEEDED(status) ? GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT)) : nullptr;
  if (!memory) {
    DeleteMetaFile(metafile);
    throw ComError(FAILED(status) ? status : STG_E_MEDIUMFULL);
  }
  *static_cast<METAFILEPICT*>(GlobalLock(memory)) = {MM_ANISOTROPIC, m_extent.cx, m_extent.cy, metafile};
  GlobalUnlock(memory);
  return memory;
}

STDMETHODIMP OleControl::GetData(FORMATETC* format, STGMEDIUM* result) {
  const ComPtr keepAlive(this);
  return ReturnThrough(result, [&] {
    ThrowIfFailed(QueryGetData(format));
    STGMEDIUM medium{};
    medium.tymed = TYMED_MFPICT;
    medium.hMetaFilePict = DrawMetafilePicture();
    return medium;
  });
}

STDMETHODIMP OleControl::QueryGetData(FORMATETC* format) {
  if (!format) return E_POINTER;
  if (format->cfFormat != kPictureFormat.cfFormat) return DV_E_FORMATETC;
  if (format->dwAspect != kPictureFormat.dwAspect) return DV_E_DVASPECT;
  return format->tymed & kPictureFormat.tymed ? S_OK : DV_E_TYMED;
}

STDMETHODIMP OleControl::EnumFormatEtc(DWORD direction, IEnumFORMATETC** result) {
  if (direction != DATADIR_GET) return Refuse(result);
  return ReturnThrough(result, [] {
    return Enumerator<IEnumFORMATETC, FORMATETC>::Over({1, [](size_t) { return kPictureFormat; }});
  });
}

STDMETHODIMP OleControl::DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* cookie) {
  if (!format || !sink || !cookie) return Refuse(cookie, E_POINTER);
  if (!m_dataSinks && FAILED(CreateDataAdviseHolder(m_dataSinks.Put()))) return E_OUTOFMEMORY;
  return m_dataSinks->Advise(this, format, flags, sink, cookie);
}

STDMETHODIMP OleControl::DUnadvise(DWORD cookie) {
  return m_dataSinks ? m_dataSinks->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

STDMETHODIMP OleControl::EnumDAdvise(IEnumSTATDATA** result) {
  if (!result) return E_POINTER;
  return m_dataSinks ? m_dataSinks->EnumAdvise(result) : Refuse(result, S_OK);
}
