// All that a container expects of a windowed ActiveX control.
#pragma once

#include <windows.h>

#include <olectl.h>

#include <span>
#include <string>

#include "com/automation_types.h"
#include "com/connection_point.h"
#include "com/stock_font.h"
#include "com/window.h"

// An entry without a name only offers its page.
struct PropertyMapEntry {
  const wchar_t* name;
  DISPID property;
  const CLSID* page = nullptr;
};

struct ControlClass {
  const CLSID& clsid;
  const IID& events;
  const wchar_t* userType;
  // What is persisted behind the control's extent, through its IDispatch and in this order.
  std::span<const PropertyMapEntry> propertyMap;
};

// A base for ComObject, beside the control's Dispatch. Its FindInterface ends in FindControlInterface, and its
// FinalRelease in DestroyControlWindow.
class OleControl : public IOleObject,
                   public IOleControl,
                   public IQuickActivate,
                   public IProvideClassInfo2,
                   public IOleInPlaceObjectWindowless,
                   public IOleInPlaceActiveObject,
                   public IViewObjectEx,
                   public IDataObject,
                   public IPersistStreamInit,
                   public IPersistStorage,
                   public IPersistPropertyBag,
                   public ISpecifyPropertyPages,
                   public ConnectionPointContainer {
 public:
  // Said again, so that they are not ambiguous.
  STDMETHODIMP QueryInterface(REFIID iid, void** result) override = 0;
  STDMETHODIMP_(ULONG) AddRef() override = 0;
  STDMETHODIMP_(ULONG) Release() override = 0;

  // Null until the container activates the control in place.
  HWND ControlWindow() const { return m_window.Handle(); }
  ConnectionPoint& Events() { return m_events; }

  // Nothing when the container does not answer.
  std::optional<Variant> AmbientProperty(DISPID property, VARTYPE type) const;
  std::optional<bool> AmbientUserMode() const;
  // Empty when there is none.
  std::string AmbientDisplayName() const;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** result) override { return m_site.CopyTo(result); }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD saveOption) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** result) override { return Refuse(result); }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** result) override { return Refuse(result); }
  STDMETHODIMP DoVerb(LONG verb, MSG*, IOleClientSite* site, LONG, HWND parent, const RECT* position) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** result) override;
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* result) override { return GetClassID(result); }
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* result) override;
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* extent) override;
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* result) override;
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** result) override;
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* result) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // IOleControl
  STDMETHODIMP GetControlInfo(CONTROLINFO* result) override;
  STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
  STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
  STDMETHODIMP FreezeEvents(BOOL freeze) override;

  // IQuickActivate
  STDMETHODIMP QuickActivate(QACONTAINER* container, QACONTROL* control) override;
  STDMETHODIMP SetContentExtent(SIZEL* extent) override { return SetExtent(DVASPECT_CONTENT, extent); }
  STDMETHODIMP GetContentExtent(SIZEL* result) override { return GetExtent(DVASPECT_CONTENT, result); }

  // IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo** result) override;
  STDMETHODIMP GetGUID(DWORD kind, GUID* result) override;

  // IOleInPlaceObjectWindowless
  STDMETHODIMP GetWindow(HWND* result) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(const RECT* position, const RECT* clip) override;
  STDMETHODIMP ReactivateAndUndo() override { return INPLACE_E_NOTUNDOABLE; }
  STDMETHODIMP OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_FALSE; }  // never windowless
  STDMETHODIMP GetDropTarget(IDropTarget** result) override { return Refuse(result); }

  // IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL activate) override { return activate ? S_OK : UIDeactivate(); }
  STDMETHODIMP ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // IViewObjectEx
  STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, const RECTL* bounds, const RECTL*,
                    BOOL(WINAPI*)(ULONG_PTR), ULONG_PTR) override;
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** result) override {
    return Refuse(result, S_FALSE);
  }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* result) override;
  STDMETHODIMP GetRect(DWORD aspect, RECTL* result) override;
  STDMETHODIMP GetViewStatus(DWORD* result) override;
  STDMETHODIMP QueryHitPoint(DWORD aspect, const RECT* bounds, POINT point, LONG, DWORD* result) override;
  STDMETHODIMP QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* area, LONG, DWORD* result) override;
  STDMETHODIMP GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO* sizing, SIZEL* result) override;

  // IDataObject: the control's picture as a metafile
  STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* result) override;
  STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_TYMED; }
  STDMETHODIMP QueryGetData(FORMATETC* format) override;
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* result) override {
    return Refuse(result, DATA_S_SAMEFORMATETC);
  }
  STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** result) override;
  STDMETHODIMP DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* cookie) override;
  STDMETHODIMP DUnadvise(DWORD cookie) override;
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA** result) override;

  // IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* result) override;
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP InitNew() override;
  STDMETHODIMP Load(IStream* stream) override;
  STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* result) override;

  // IPersistStorage: the same, in a stream named "Contents"
  STDMETHODIMP InitNew(IStorage*) override { return InitNew(); }
  STDMETHODIMP Load(IStorage* storage) override;
  STDMETHODIMP Save(IStorage* storage, BOOL isSameAsLoad) override;
  STDMETHODIMP SaveCompleted(IStorage*) override;
  STDMETHODIMP HandsOffStorage() override { return S_OK; }

  // IPersistPropertyBag
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

  // ISpecifyPropertyPages
  STDMETHODIMP GetPages(CAUUID* result) override;

 protected:
  OleControl();
  ~OleControl() = default;

  virtual const ControlClass& Class() const = 0;
  // Not found by QueryInterface, which a container that aggregates the control answers with an IDispatch of its own.
  virtual IDispatch& OwnDispatch() = 0;
  // Paints the control's window, and draws its picture for the container, where `dc` may be a metafile's.
  virtual HRESULT OnDraw(HDC dc, const RECT& bounds) = 0;
  // The messages of the control's window. An override passes on what it does not handle; this one paints, and tells the
  // container of the focus.
  virtual MessageResult ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The old font's handle dies when this returns, so whoever was given it needs the new one now.
  virtual void OnFontChanged() {}
  // A property on its way to and from a stream, through IDispatch unless overridden. Failures are thrown.
  virtual Variant GetForStream(DISPID property);
  virtual void PutFromStream(DISPID property, const Variant& value);
  // The same from a property bag, whose failures leave only the one property as it was.
  virtual HRESULT PutFromBag(DISPID property, const Variant& value);

  void* FindControlInterface(REFIID iid);
  void DestroyControlWindow() { m_window.Destroy(); }

  // What the control's get_Font, put_Font and putref_Font forward to.
  StockFont& Font() { return m_font; }

  // Tells the container, also while events are frozen: a designer that freezes them still shows the properties.
  void FireOnChanged(DISPID property);
  // Has the control drawn anew, by the container when it has no window.
  void FireViewChange();
  bool AreEventsFrozen() const { return m_freezeCount > 0; }
  // While it is set, the container cannot change the control's extent.
  void SetSizesItself(bool sizesItself) { m_sizesItself = sizesItself; }

  bool IsInPlaceActive() const { return static_cast<bool>(m_inPlaceSite); }
  // Does nothing when the control is UI-active already.
  HRESULT UIActivate();
  // The container's property frame, or else one of the system's with the map's pages.
  HRESULT ShowPropertyPages(HWND parent);

 private:
  // For what a control need not offer. A caller that gave nowhere to put the answer still hears of that first.
  template <class Value>
  static HRESULT Refuse(Value* result, HRESULT status = E_NOTIMPL) {
    if (!result) return E_POINTER;
    *result = Value();
    return status;
  }

  IUnknown& Unknown() { return *static_cast<IOleObject*>(this); }
  void FontChanged();

  HRESULT InPlaceActivate();
  HRESULT PlaceWindow(IOleInPlaceSite& site);
  void SetActiveObject(IOleInPlaceActiveObject* object);
  HRESULT Hide();
  bool HasFocus() const;
  bool IsWithinControl(HWND window) const;
  // `other` had the focus, or gets it.
  void ReportFocus(bool hasFocus, HWND other);
  void Paint(HDC givenDc);
  HGLOBAL DrawMetafilePicture();
  std::string StreamForm();
  void MarkClean() noexcept;

  ConnectionPoint m_events;
  ConnectionPoint m_propertyChanges;
  StockFont m_font;
  SIZEL m_extent{5080, 5080};  // in hundredths of a millimetre: two inches
  // The stream form as it was last loaded or saved. Comparing with it catches every change, whichever member made it.
  std::string m_cleanState;
  int m_freezeCount = 0;
  bool m_sizesItself = false;
  bool m_isUIActive = false;

  ComPtr<IOleClientSite> m_site;
  ComPtr<IOleInPlaceSite> m_inPlaceSite;  // while in-place active
  ComPtr<IOleAdviseHolder> m_objectSinks;
  ComPtr<IDataAdviseHolder> m_dataSinks;
  ComPtr<IAdviseSink> m_viewSink;
  DWORD m_viewFlags = 0;

  ChildWindow m_window;
};
