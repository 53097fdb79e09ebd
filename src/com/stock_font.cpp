#include "com/stock_font.h"

#include "com/object.h"

// An object apart from the control, or the font and the control would keep each other alive.
class StockFont::Watcher final : public ComObject<IPropertyNotifySink> {
 public:
  explicit Watcher(StockFont& font) : m_font(font) {}

  STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
  STDMETHODIMP OnChanged(DISPID) override {
    const ComPtr keepAlive(this);
    return ComBoundary([&] { m_font.Changed(); });
  }

 private:
  void* FindInterface(REFIID iid) override { return FindAmong<IPropertyNotifySink>(this, iid); }

  StockFont& m_font;
};

StockFont::StockFont(std::function<void()> onChange) : m_onChange(std::move(onChange)) {}

StockFont::~StockFont() { Disconnect(); }

HRESULT StockFont::Create(FONTDESC description) {
  return ComBoundary([&] {
    ComPtr<IFont> font;
    ThrowIfFailed(OleCreateFontIndirect(&description, IID_IFont, font.PutVoid()));
    Adopt(std::move(font));
    m_realised.Reset();
  });
}

HRESULT StockFont::Get(IFontDisp** result) const { return Query<IFontDisp>(m_font.Get()).CopyTo(result); }

HRESULT StockFont::Put(IFontDisp* font) {
  ComPtr<IFont> copy;
  if (font) {
    const auto original = Query<IFont>(font);
    if (!original) return DISP_E_TYPEMISMATCH;
    if (const HRESULT status = original->Clone(copy.Put()); FAILED(status)) return status;
  }
  return Replace(std::move(copy));
}

HRESULT StockFont::PutRef(IFontDisp* font) {
  auto shared = Query<IFont>(font);
  return font && !shared ? DISP_E_TYPEMISMATCH : Replace(std::move(shared));
}

HFONT StockFont::Handle() {
  if (!m_realised && m_font) m_font->Clone(m_realised.Put());
  HFONT handle = nullptr;
  if (m_realised) m_realised->get_hFont(&handle);
  return handle;
}

void StockFont::Adopt(ComPtr<IFont> font) {
  const auto watcher = CreateObject<Watcher>(*this);
  Disconnect();
  m_font = std::move(font);
  const auto container = Query<IConnectionPointContainer>(m_font.Get());
  if (container) container->FindConnectionPoint(IID_IPropertyNotifySink, m_changes.Put());
  if (m_changes && FAILED(m_changes->Advise(watcher.Get(), &m_cookie))) m_changes.Reset();
}

HRESULT StockFont::Replace(ComPtr<IFont> font) {
  return ComBoundary([&] {
    Adopt(std::move(font));
    Changed();
  });
}

void StockFont::Changed() {
  const ComPtr<IFont> inUse = std::move(m_realised);
  m_onChange();
}

void StockFont::Disconnect() {
  if (m_changes) m_changes->Unadvise(m_cookie);
  m_changes.Reset();
}
