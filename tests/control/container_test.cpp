// The control's side of the protocol with a container, in the orders that form designers use.
#include <olectl.h>

#include "com/object.h"
#include "control/fixture/control_fixture.h"
#include "platform/handle.h"

namespace {

using namespace testing;

// Site, frame and sinks in one, which notes what it is told.
class Container final : public IOleClientSite,
                        public IOleInPlaceSite,
                        public IOleControlSite,
                        public IOleInPlaceUIWindow,
                        public IPropertyNotifySink,
                        public IAdviseSink {
 public:
  // Hands over the notes and starts afresh, so each expectation covers only what came since the
  // last Take.
  std::vector<std::string> Take() { return std::exchange(m_calls, {}); }

  HostWindow form;
  AmbientSite ambients;
  // Left, top, right and bottom in the form: 300 wide and 200 high.
  RECT position{10, 20, 310, 220};
  // The answer to CanInPlaceActivate. S_FALSE refuses activation.
  HRESULT consent = S_OK;
  // Runs inside each noted call, so that a test can act on the control while the control is still
  // waiting for its container.
  std::function<void(const std::string& call)> onCall;

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    // Ambient properties are read through the site's IDispatch, which a separate object provides
    // here.
    if (iid == IID_IDispatch) return ambients.QueryInterface(iid, result);
    *result = FindAmong<IOleClientSite, IOleInPlaceSite, IOleControlSite, IPropertyNotifySink, IAdviseSink>(this, iid);
    return *result ? S_OK : E_NOINTERFACE;
  }
  // References are not counted, since the fixture owns the container. It must therefore outlive
  // whatever points to it.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP GetWindow(HWND* window) override {
    return ReturnThrough(window, [&] { return form.Get(); });
  }
  // There is no frame window, only a document window, which is the container itself. That is how
  // SetActiveObject comes to be noted.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* bounds, RECT* clip,
                                OLEINPLACEFRAMEINFO*) override {
    *frame = nullptr;
    *document = this;
    *bounds = *clip = position;
    return S_OK;
  }
  STDMETHODIMP CanInPlaceActivate() override { return consent; }
  STDMETHODIMP OnInPlaceActivate() override { return Note("in place"); }
  STDMETHODIMP OnInPlaceDeactivate() override { return Note("not in place"); }
  STDMETHODIMP OnUIActivate() override { return Note("UI"); }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return Note("no UI"); }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
    return Note(object ? "active" : "not active");
  }
  STDMETHODIMP OnFocus(BOOL hasFocus) override { return Note(hasFocus ? "focus" : "no focus"); }
  STDMETHODIMP ShowObject() override { return Note("show"); }
  STDMETHODIMP SaveObject() override { return Note("save"); }
  STDMETHODIMP ShowPropertyFrame() override { return Note("pages"); }
  STDMETHODIMP OnChanged(DISPID property) override { return Note("changed " + std::to_string(property)); }
  STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { Note("view"); }
  STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override { Note("data"); }
  STDMETHODIMP_(void) OnClose() override { Note("closed"); }

  // Calls from here on leave no note, so a control may make them without upsetting the lists that
  // the tests expect.
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOTIMPL; }
  STDMETHODIMP OnShowWindow(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(const RECT*) override { return E_NOTIMPL; }
  STDMETHODIMP OnControlInfoChanged() override { return E_NOTIMPL; }
  STDMETHODIMP LockInPlaceActive(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtendedControl(IDispatch**) override { return E_NOTIMPL; }
  STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetBorder(RECT*) override { return E_NOTIMPL; }
  STDMETHODIMP RequestBorderSpace(const BORDERWIDTHS*) override { return E_NOTIMPL; }
  STDMETHODIMP SetBorderSpace(const BORDERWIDTHS*) override { return E_NOTIMPL; }
  STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
  STDMETHODIMP_(void) OnRename(IMoniker*) override {}
  STDMETHODIMP_(void) OnSave() override {}

 private:
  // The note is taken before the hook runs, so calls that the hook provokes come after it in the
  // list.
  HRESULT Note(const std::string& call) {
    m_calls.push_back(call);
    if (onCall) onCall(call);
    return S_OK;
  }

  std::vector<std::string> m_calls;
};

// A base rather than a member of the fixture: bases are built in order and destroyed in reverse,
// so the container is there before ControlTest and is still there while ControlTest is torn down.
struct WithContainer {
  Container container;
};

class Containment : protected WithContainer, public ControlTest {
 protected:
  Containment() {
    // A child window counts as visible only if its parents are, so the form must be shown for the
    // tests of visibility to mean anything.
    ShowWindow(container.form.Get(), SW_SHOW);
    As<IOleObject>()->SetClientSite(&container);
  }

  HRESULT DoVerb(LONG verb) {
    return As<IOleObject>()->DoVerb(verb, nullptr, &container, 0, container.form.Get(), &container.position);
  }
  // The form's first child, or null when there is none, by which the tests tell that the control
  // has no window.
  HWND Window() const { return GetWindow(container.form.Get(), GW_CHILD); }
  HWND Terminal() const { return GetDlgItem(Window(), 0); }
};

// Goes once through the life of a window: in place without the focus, then UI active, then closed
// and shown again. The lists are exact, so a call too many or out of order fails as well.
TEST_F(Containment, ActivationAndDeactivationInOrder) {
  ASSERT_EQ(DoVerb(OLEIVERB_INPLACEACTIVATE), S_OK);
  EXPECT_THAT(container.Take(), ElementsAre("in place", "show"));
  HWND reported = nullptr;
  EXPECT_EQ(As<IOleWindow>()->GetWindow(&reported), S_OK);
  EXPECT_EQ(reported, Window());
  EXPECT_TRUE(IsWindowVisible(Terminal()));
  EXPECT_NE(GetFocus(), Terminal());

  // The control is in place already, so only the steps of UI activation are reported, without a
  // second "in place".
  ASSERT_EQ(DoVerb(OLEIVERB_UIACTIVATE), S_OK);
  EXPECT_THAT(container.Take(), ElementsAre("UI", "active", "focus"));
  EXPECT_EQ(GetFocus(), Terminal());
  // Moving the focus away and back changes only the focus: the control stays UI active, and
  // neither "no UI" nor "UI" is noted.
  SetFocus(container.form.Get());
  EXPECT_THAT(container.Take(), ElementsAre("no focus"));
  SetFocus(Terminal());  // as a form does when it becomes the active window again
  EXPECT_THAT(container.Take(), ElementsAre("focus"));
  // With the focus back on the form, the closing below has no loss of focus to report.
  SetFocus(container.form.Get());
  container.Take();

  DWORD cookie = 0;
  ASSERT_EQ(As<IOleObject>()->Advise(&container, &cookie), S_OK);
  // Changes the control, so that OLECLOSE_SAVEIFDIRTY has something to save.
  Set("Rows", 30);
  EXPECT_EQ(As<IOleObject>()->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
  EXPECT_THAT(container.Take(), ElementsAre("not active", "no UI", "not in place", "save", "closed"));
  EXPECT_EQ(Window(), nullptr);

  // Closing destroyed the window but not the control: showing it makes a new window, and the
  // changed property is still there.
  ASSERT_EQ(DoVerb(OLEIVERB_SHOW), S_OK);
  EXPECT_TRUE(IsWindowVisible(Terminal()));
  EXPECT_EQ(Number("Rows"), 30);
}

// In a form that is being designed a click must leave the focus where it is. In a running one it
// gives the control the focus and makes it UI active.
TEST_F(Containment, ClickActivatesOnlyInARunningForm) {
  DoVerb(OLEIVERB_INPLACEACTIVATE);
  for (const bool isRunning : {false, true}) {
    container.ambients.isUserMode = isRunning;
    // Clears the notes of the round before, so the list checked at the end comes from the running
    // form alone.
    container.Take();
    // Sent directly, as Windows does before a click: the low word says where the mouse is and the
    // high word which button message is to follow.
    SendMessageA(Terminal(), WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(GetFocus() == Terminal(), isRunning);
  }
  EXPECT_THAT(container.Take(), ElementsAre("UI", "active", "focus"));
}

TEST_F(Containment, HidingKeepsThePortOpen) {
  DoVerb(OLEIVERB_UIACTIVATE);
  Open();
  EXPECT_EQ(DoVerb(OLEIVERB_HIDE), S_OK);
  EXPECT_FALSE(IsWindowVisible(Window()));
  EXPECT_EQ(DoVerb(OLEIVERB_SHOW), S_OK);
  EXPECT_TRUE(IsWindowVisible(Window()));
  EXPECT_TRUE(Flag("PortOpen"));
}

TEST_F(Containment, HandlerOfTheFirstShowCanOpenThePort) {
  Set("CommPort", cable.PortName());
  Set("Settings", "1200,e,7,2");
  std::vector<std::string> seen;
  // The handler runs inside DoVerb, while the window is being shown, and must already find the
  // control able to connect with the settings made before.
  sink.on["Show"] = [&](const EventSink::Arguments&) {
    Set("PortOpen", true);
    seen.push_back(Text("PortStatus") + " " + Text("Settings"));
  };
  DoVerb(OLEIVERB_SHOW);
  // The event may come more than once, and each time the port must be open. Each also accepts an
  // empty list, hence the other condition.
  EXPECT_THAT(seen, AllOf(Not(IsEmpty()), Each("Connected 1200,e,7,2")));
  // The handler refers to a local variable, so it must not stay in the sink after the test body
  // ends.
  sink.on.clear();
}

// Verbs that are refused or unknown must fail without a note, so the container never hears of an
// activation that did not happen.
TEST_F(Containment, VerbsThatMakeNoWindow) {
  container.consent = S_FALSE;
  EXPECT_EQ(DoVerb(OLEIVERB_UIACTIVATE), E_FAIL);
  EXPECT_EQ(DoVerb(-99), E_NOTIMPL);
  EXPECT_THAT(container.Take(), IsEmpty());

  ComPtr<IEnumOLEVERB> verbs;
  OLEVERB verb{};
  ASSERT_EQ(As<IOleObject>()->EnumVerbs(verbs.Put()), S_OK);
  // The properties verb is found by listing the verbs, and its number is then used as a
  // container's menu would use it.
  ASSERT_EQ(verbs->Next(1, &verb, nullptr), S_OK);
  EXPECT_STREQ(verb.lpszVerbName, L"&Properties...");
  // The name belongs to whoever called Next.
  CoTaskMemFree(verb.lpszVerbName);
  container.ambients.isUserMode = false;
  // The container is asked to show the pages first. It accepts, so the list holds just that one
  // call.
  EXPECT_EQ(DoVerb(verb.lVerb), S_OK);
  EXPECT_THAT(container.Take(), ElementsAre("pages"));

  As<IOleObject>()->SetClientSite(nullptr);
  // The container still refuses activation, which gave E_FAIL above. This other code shows that
  // the missing site is what stops the verb.
  EXPECT_EQ(DoVerb(OLEIVERB_SHOW), E_UNEXPECTED);
  EXPECT_EQ(Window(), nullptr);
}

// For each moment a new control is activated and closed, and the container closes and releases it
// from within the call of that name. The control must survive until its own methods have returned.
TEST_F(Containment, ContainerMayCloseAndReleaseTheControlInAnyCall) {
  for (const char* moment : {"in place", "show", "UI", "active", "focus", "not active", "no UI", "not in place"}) {
    SCOPED_TRACE(moment);
    control = CreateControl();
    // This pointer holds no reference, so it may be used only while the control variable does.
    IOleObject* object = As<IOleObject>().Get();
    object->SetClientSite(&container);
    container.onCall = [&](const std::string& call) {
      // The exchange empties the variable first, so the hook acts once even though Close leads to
      // further calls. The last outside reference ends with this statement, still inside the
      // control's call to the container.
      if (call == moment && control) Query<IOleObject>(std::exchange(control, {}).Get())->Close(OLECLOSE_NOSAVE);
    };
    object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, &container, 0, nullptr, nullptr);
    // The moments from "not active" on come only with closing, so the control is still there after
    // the verb and is closed here. For the earlier ones it has gone already.
    if (control) object->Close(OLECLOSE_NOSAVE);
    // The hook refers to variables of this round and must not run after it.
    container.onCall = nullptr;
    // An empty variable proves that the awaited call did come.
    EXPECT_FALSE(control);
    EXPECT_EQ(Window(), nullptr);
    const std::vector<std::string> calls = container.Take();
    // A Close within an activation or within another Close must not report the deactivation twice,
    // nor leave it out.
    EXPECT_EQ(std::ranges::count(calls, "not in place"), 1);
  }
}

TEST_F(Containment, WindowFollowsItsPositionAndClipping) {
  DoVerb(OLEIVERB_SHOW);
  // Both rectangles are in the form's coordinates. They overlap in 50, 100 to 200, 360, and taking
  // off the window's corner at 50, 60 gives the region 0, 40 to 150, 300 expected below.
  const RECT position{50, 60, 450, 360};
  const RECT clip{0, 100, 200, 900};
  RECT box{};
  EXPECT_EQ(As<IOleInPlaceObject>()->SetObjectRects(&position, &clip), S_OK);
  GetWindowRect(Window(), &box);
  // Turns screen coordinates into the form's. A RECT is passed as its two corner points.
  MapWindowPoints(nullptr, container.form.Get(), reinterpret_cast<POINT*>(&box), 2);
  EXPECT_THAT(box, FieldsAre(50, 60, 450, 360));
  GetWindowRgnBox(Window(), &box);
  EXPECT_THAT(box, FieldsAre(0, 40, 150, 300));
  // A clip that cuts nothing off must take the region away, and ERROR is the answer for a window
  // without one.
  As<IOleInPlaceObject>()->SetObjectRects(&position, &position);
  EXPECT_EQ(GetWindowRgnBox(Window(), &box), ERROR);
}

TEST_F(Containment, QuickActivationConnectsEverySink) {
  // A new control that has no site yet, so whatever it reports must come through the sinks offered
  // here.
  control = CreateControl();
  QACONTAINER offer{};
  offer.cbSize = sizeof offer;
  offer.pClientSite = &container;
  offer.pPropertyNotifySink = &container;
  offer.pAdviseSink = static_cast<IAdviseSinkEx*>(static_cast<IAdviseSink*>(&container));
  offer.pUnkEventSink = &sink;
  QACONTROL answer{};
  answer.cbSize = sizeof answer;
  ASSERT_EQ(As<IQuickActivate>()->QuickActivate(&offer, &answer), S_OK);
  EXPECT_EQ(answer.dwMiscStatus, 131473U);
  EXPECT_NE(answer.dwEventCookie, 0U);

  SIZEL extent{100, 200};
  As<IQuickActivate>()->SetContentExtent(&extent);
  Set("Columns", 60);
  As<IOleControl>()->FreezeEvents(TRUE);
  Set("Emulation", 1);
  As<IOleControl>()->FreezeEvents(FALSE);
  // One list shows two of the connections: "view" comes through the advise sink and the numbered
  // changes through the property sink.
  EXPECT_THAT(container.Take(), ElementsAre("view", "changed 21", "changed 50"));
  ASSERT_EQ(DoVerb(OLEIVERB_SHOW), S_OK);
  // Shows that the event sink was connected too, without a separate Advise.
  EXPECT_GT(sink.Count("Show"), 0);
}

TEST_F(Containment, FontIsCopiedOrSharedAndTheTerminalFollowsIt) {
  DoVerb(OLEIVERB_SHOW);
  // Asks the terminal's window for the font it really uses, not the control for its property.
  const auto terminalFont = [&] {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Terminal(), WM_GETFONT, 0, 0)), sizeof font, &font);
    return std::string(font.lfFaceName);
  };
  ComPtr<IFont> font;
  ASSERT_EQ(OleCreateFontIndirect(nullptr, IID_IFont, font.PutVoid()), S_OK);
  const auto fontObject = Query<IFontDisp>(font.Get());
  font->put_Name(Bstr("First").Get());
  // put_Font takes a copy, so the renaming that follows leaves the terminal with "First".
  EXPECT_EQ(control->put_Font(fontObject.Get()), S_OK);
  font->put_Name(Bstr("Second").Get());
  EXPECT_EQ(terminalFont(), "First");
  // putref_Font shares the object itself, so a later change of its name reaches the terminal
  // without another call.
  EXPECT_EQ(control->putref_Font(fontObject.Get()), S_OK);
  font->put_Name(Bstr("Third").Get());
  EXPECT_EQ(terminalFont(), "Third");

  control.Reset();
  // The font outlives the control that followed it, and changing it now must not call into the
  // control that is gone.
  EXPECT_EQ(font->put_Name(Bstr("Fourth").Get()), S_OK);
}

TEST_F(Containment, PictureIsDrawnDirectlyAndAsAMetafile) {
  const ClientDC screen(nullptr);
  // Made from the screen, because a new memory DC holds a monochrome bitmap and would give one
  // without colours.
  const UniqueGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), 40, 40));
  const HDC dc = CreateCompatibleDC(screen.Get());
  SelectObject(dc, bitmap.get());
  // Everything starts black, so a pixel of 0 is one that was not painted.
  PatBlt(dc, 0, 0, 40, 40, BLACKNESS);
  const COLORREF color = GetSysColor(COLOR_ACTIVECAPTION);
  const RECT corner{0, 0, 10, 10};
  EXPECT_EQ(OleDraw(control.Get(), DVASPECT_CONTENT, dc, &corner), S_OK);
  // Right and bottom edges lie outside a rectangle: of a corner of 10 by 10, pixel 9, 9 is the
  // last inside and 10, 10 the first outside.
  EXPECT_THAT((std::array{GetPixel(dc, 9, 9), GetPixel(dc, 10, 10)}), ElementsAre(color, 0));

  ComPtr<IEnumFORMATETC> formats;
  FORMATETC format{};
  STGMEDIUM medium{};
  ASSERT_EQ(As<IDataObject>()->EnumFormatEtc(DATADIR_GET, formats.Put()), S_OK);
  ASSERT_EQ(formats->Next(1, &format, nullptr), S_OK);
  ASSERT_EQ(As<IDataObject>()->GetData(&format, &medium), S_OK);
  const auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
  // The picture names the mapping mode it needs. The extent set next scales it to 30 by 30, so now
  // 29, 29 is the last pixel inside.
  SetMapMode(dc, picture->mm);
  SetViewportExtEx(dc, 30, 30, nullptr);
  PlayMetaFile(dc, picture->hMF);
  // GetPixel takes logical coordinates, which are pixels again only in this mode.
  SetMapMode(dc, MM_TEXT);
  EXPECT_THAT((std::array{GetPixel(dc, 29, 29), GetPixel(dc, 30, 30)}), ElementsAre(color, 0));
  GlobalUnlock(medium.hMetaFilePict);
  ReleaseStgMedium(&medium);
  // Must come before the bitmap's owner goes out of scope, since a bitmap cannot be deleted while
  // a DC has it selected.
  DeleteDC(dc);

  DWORD cookie = 0;
  SIZEL extent{100, 200};
  // With ADVF_NODATA the sink is told of a change without being sent the picture. The new extent
  // below is such a change.
  ASSERT_EQ(As<IDataObject>()->DAdvise(&format, ADVF_NODATA, &container, &cookie), S_OK);
  As<IOleObject>()->SetExtent(DVASPECT_CONTENT, &extent);
  EXPECT_THAT(container.Take(), ElementsAre("data"));
  format.cfFormat = CF_TEXT;
  EXPECT_EQ(As<IDataObject>()->GetData(&format, &medium), DV_E_FORMATETC);
}

TEST_F(Containment, ClassInformationNamesTheEvents) {
  ComPtr<ITypeInfo> type;
  Bstr name;
  GUID events{};
  ASSERT_EQ(As<IProvideClassInfo2>()->GetClassInfo(type.Put()), S_OK);
  type->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr);
  EXPECT_EQ(name.Ansi(), "KelComm");
  // From this IID a container learns which interface its event sink has to implement.
  EXPECT_EQ(As<IProvideClassInfo2>()->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), S_OK);
  EXPECT_EQ(events, DIID__IKelCommEvents);
}

}  // namespace
