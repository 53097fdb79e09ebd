// The property pages, in the system's own frame.
#include <commctrl.h>
#include <olectl.h>

#include <array>

#include "control/fixture/control_fixture.h"
#include "platform/text.h"
#include "resources/about_box_ids.h"
#include "resources/property_pages_ids.h"
#include "rig/dialog_driver.h"

namespace {

using namespace testing;

// Stands for a page's class while it lives, and keeps the page that a frame has made: Wine's frame shows pages but
// never applies them.
class PageFactory final : public IClassFactory {
 public:
  explicit PageFactory(REFCLSID clsid) : m_clsid(clsid) {
    // From here on, COM in this process asks this object for the class, so the frame's request
    // passes through CreateInstance below. MULTIPLEUSE lets it do so more than once.
    CoRegisterClassObject(clsid, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
  }
  ~PageFactory() { CoRevokeClassObject(m_cookie); }

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    *result = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *result ? S_OK : E_NOINTERFACE;
  }
  // Fixed counts: the object lives as long as its C++ scope, and no Release destroys it. The frame
  // must therefore be closed before that scope ends.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
  STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** result) override {
    // The leading :: names the free function, not this member. Holding the page here lets a test
    // call Apply on the very object that the frame is showing; a second request replaces it.
    page = Query<IPropertyPage>(::CreateInstance(m_clsid).Get());
    return page->QueryInterface(iid, result);
  }

  ComPtr<IPropertyPage> page;

 private:
  const CLSID m_clsid;
  DWORD m_cookie = 0;
};

class PageSite final : public IPropertyPageSite {
 public:
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetLocaleID(LCID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
  STDMETHODIMP OnStatusChange(DWORD status) override {
    statuses.push_back(status);
    return S_OK;
  }
  STDMETHODIMP TranslateAccelerator(MSG* message) override {
    // Records what the page hands on. S_OK then tells the page that the key has been dealt with.
    keys.push_back(message->wParam);
    return S_OK;
  }

  std::vector<DWORD> statuses;
  std::vector<WPARAM> keys;
};

// "#32770" is the window class of the system's dialogs.
HWND FirstDialogIn(HWND parent) { return FindWindowExA(parent, nullptr, "#32770", nullptr); }

// The sheet's current page is a holder window; the dialog of the property page is a child inside
// it.
HWND VisiblePageOf(const DialogDriver& frame) { return FirstDialogIn(PropSheet_GetCurrentPageHwnd(frame.Window())); }

// Unlike a modal dialog, a property sheet is still visible when it has been told to close.
WhenReady WhenFrameOpens(const std::string& subject, const std::function<void(const DialogDriver&)>& drive) {
  // Used twice: as the condition to wait for, and again when it has become true, to get the
  // window.
  const auto find = [caption = "Properties for " + subject] { return FindDialog(caption); };
  return {find, [find, drive] {
            const DialogDriver frame(find());
            drive(frame);
            frame.Click(IDOK);
          }};
}

class Pages : public ControlTest {
 protected:
  using Values = std::vector<std::pair<std::string, std::string>>;

  // The frame edits `control`, something that is no control, and a second control.
  void InFrame(CLSID clsid, const std::function<void(const DialogDriver&, IPropertyPage&)>& drive) {
    // Registered before the frame is created, or the frame would get its page without being
    // noticed.
    const PageFactory factory(clsid);
    IUnknown* objects[] = {control.Get(), &sink, other.Get()};
    const WhenReady opens = WhenFrameOpens("Frame", [&](const DialogDriver& frame) {
      // Filling the fields from the control must not count as an edit.
      EXPECT_EQ(factory.page->IsPageDirty(), S_FALSE);
      drive(DialogDriver(VisiblePageOf(frame)), *factory.page);
    });
    // Blocks until the drive has clicked OK, so the captured variables outlive their use.
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, L"Frame", std::size(objects), objects, 1, &clsid, 0, 0, nullptr),
              S_OK);
    // Without this, a frame that never opened would let the test pass with none of its checks run.
    EXPECT_TRUE(opens.HasRun());
  }

  void SetAll(const Values& values) {
    for (const auto& [name, value] : values) Set(name, value);
  }

  void ExpectApplied(IPropertyPage& page, const Values& values) {
    // Called directly, since the click on OK does not apply anything in Wine's frame.
    EXPECT_EQ(page.Apply(), S_OK);
    EXPECT_EQ(page.IsPageDirty(), S_FALSE);
    for (const auto& [name, value] : values) {
      EXPECT_EQ(Text(name), value) << name;
      // The second control stands behind the sink in the list, so this also proves that an object
      // which is no control does not stop the page from reaching the next one.
      EXPECT_EQ(AsAnsiText(CallMember(*other, name, DISPATCH_PROPERTYGET, {}).value), value)
          << name << " of the second";
    }
  }

  static std::vector<std::string> Texts(const DialogDriver& page, int first, int last) {
    std::vector<std::string> texts;
    // Relies on the items having consecutive numbers; last is included.
    for (int id = first; id <= last; ++id) texts.push_back(page.Text(id));
    return texts;
  }

  // A '1' for each of the items that is checked.
  static std::string Marks(const DialogDriver& page, int first, int last) {
    std::string marks;
    for (int id = first; id <= last; ++id) marks += page.IsChecked(id) ? '1' : '0';
    return marks;
  }

  ComPtr<IKelComm> other = CreateControl();
};

TEST_F(Pages, PropertiesVerbShowsAllOfThemWhole) {
  CAUUID offered{};
  ASSERT_EQ(Query<ISpecifyPropertyPages>(control.Get())->GetPages(&offered), S_OK);
  CLSID fontPage{};
  CLSIDFromString(L"{7EBDAAE0-8120-11CF-899F-00AA00688B10}", &fontPage);
  EXPECT_THAT(std::vector(offered.pElems, offered.pElems + offered.cElems),
              ElementsAre(CLSID_PropTerminal, CLSID_PropCommunications, CLSID_PropTracely, fontPage, CLSID_PropAbout));
  // GetPages allocates the array and leaves it to the caller to free.
  CoTaskMemFree(offered.pElems);

  // Each element is built in place, so the address that its constructor registers is its final
  // one. A copy would revoke the same registration twice.
  const PageFactory factories[] = {PageFactory(CLSID_PropTerminal), PageFactory(CLSID_PropCommunications),
                                   PageFactory(CLSID_PropTracely), PageFactory(CLSID_PropAbout)};
  // Set before the verb, so that the pages are inspected with their fields filled.
  SetAll({{"CommPort", "COM7"}, {"ParityReplace", "?"}, {"RThreshold", "128"}, {"Tracely", "1"}});
  const WhenReady opens = WhenFrameOpens("Portwright Control", [](const DialogDriver& frame) {
    int index = 0;
    for (const char* name : {"terminal", "communications", "tracely", "about"}) {
      PropSheet_SetCurSel(frame.Window(), nullptr, index++);
      DialogDriver(VisiblePageOf(frame)).Inspect(Format("page_%s", name));
    }
    EXPECT_EQ(DialogDriver(VisiblePageOf(frame)).Text(IDC_ABOUT_VERSION), "Version 1.0 Build 0");
  });
  EXPECT_EQ(Query<IOleObject>(control.Get())->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
  EXPECT_TRUE(opens.HasRun());
}

TEST_F(Pages, EachDescribesItself) {
  for (const auto& [clsid, texts] : {std::pair(CLSID_PropCommunications, "&Communications|Communications"),
                                     std::pair(CLSID_PropTracely, "&Tracely|Tracely Properties"),
                                     std::pair(CLSID_PropTerminal, "&Terminal|Terminal Properties"),
                                     std::pair(CLSID_PropAbout, "&About|About Kel Comm Objects")}) {
    PROPPAGEINFO info{};
    ASSERT_EQ(Query<IPropertyPage>(CreateInstance(clsid).Get())->GetPageInfo(&info), S_OK);
    EXPECT_EQ(ToAnsi(info.pszTitle) + "|" + ToAnsi(info.pszDocString), texts);
    EXPECT_STREQ(info.pszHelpFile, L"Portwright.chm");
    // The page reports pixels. Being larger than the size in dialog units shows that it has been
    // converted.
    EXPECT_THAT((std::array{info.size.cx, info.size.cy}), ElementsAre(Gt(271), Gt(130)));  // its size in dialog units
    // The three strings belong to the caller, as GetPageInfo allocates them for it.
    for (LPOLESTR text : {info.pszTitle, info.pszDocString, info.pszHelpFile}) CoTaskMemFree(text);
  }
}

TEST_F(Pages, CommunicationsLoadsTheFirstControlAndAppliesToBoth) {
  const Values loaded = {{"CommPort", "My own device"}, {"Settings", "14400,e,7,2"}, {"InBufferSize", "1000"},
                         {"OutBufferSize", "2000"},     {"IgnoreOnComm", "-1"},      {"RThreshold", "5"},
                         {"ParityReplace", "\xE9"}};
  SetAll(loaded);
  InFrame(CLSID_PropCommunications, [&](const DialogDriver& page, IPropertyPage& object) {
    // One run of consecutive items. The Settings text is split over four of them: "14400,e,7,2"
    // gives speed, "Even", 7 and 2.
    EXPECT_THAT(Texts(page, IDC_COMMUNICATIONS_PORT, IDC_COMMUNICATIONS_OUT_BUFFER),
                ElementsAre("My own device", "14400", "Even", "7", "2", "1000", "2000"));
    EXPECT_EQ(page.Text(IDC_COMMUNICATIONS_REPLACEMENT), "Chr(233) - '\xE9'");
    EXPECT_THAT(page.ComboEntries(IDC_COMMUNICATIONS_PORT), AllOf(SizeIs(64), Contains("COM63")));
    // Nothing has been edited yet, so applying must give the first control its own values back and
    // copy them to the second.
    ExpectApplied(object, loaded);

    page.Choose(IDC_COMMUNICATIONS_PORT, "COM9");
    page.Type(IDC_COMMUNICATIONS_SPEED, "300");
    page.Choose(IDC_COMMUNICATIONS_PARITY, "Mark");
    page.Choose(IDC_COMMUNICATIONS_DATA_BITS, "5");
    page.Choose(IDC_COMMUNICATIONS_STOP_BITS, "1");
    page.Type(IDC_COMMUNICATIONS_IN_BUFFER, "512");
    // A control character has no picture of itself in the list, unlike Chr(233) above. It is still
    // stored as the character, here "\a".
    page.Choose(IDC_COMMUNICATIONS_REPLACEMENT, "Chr(7)");
    // A click turns the box over: it was loaded as -1, so 0 is applied.
    page.Click(IDC_COMMUNICATIONS_ON_COMM);
    // "Mark" returns as the letter m, and the four fields are joined into one Settings text again.
    ExpectApplied(object, {{"CommPort", "COM9"},
                           {"Settings", "300,m,5,1"},
                           {"InBufferSize", "512"},
                           {"IgnoreOnComm", "0"},
                           {"ParityReplace", "\a"}});
  });
}

TEST_F(Pages, CommunicationsCheckBoxesGovernTheirFields) {
  InFrame(CLSID_PropCommunications, [&](const DialogDriver& page, IPropertyPage& object) {
    // Both boxes start unchecked, and their fields are disabled with them.
    EXPECT_FALSE(page.IsEnabled(IDC_COMMUNICATIONS_REPLACEMENT) || page.IsEnabled(IDC_COMMUNICATIONS_THRESHOLD));
    EXPECT_EQ(page.Text(IDC_COMMUNICATIONS_THRESHOLD), "");
    page.Click(IDC_COMMUNICATIONS_RECEIVE_EVENT);
    page.Click(IDC_COMMUNICATIONS_REPLACE);
    // Checking the box for the receive event is enough for a threshold of 1. The replacement stays
    // empty until a character has been chosen.
    ExpectApplied(object, {{"RThreshold", "1"}, {"ParityReplace", ""}});

    page.Type(IDC_COMMUNICATIONS_THRESHOLD, "40");
    page.Choose(IDC_COMMUNICATIONS_REPLACEMENT, "Chr(63) - '?'");
    ExpectApplied(object, {{"RThreshold", "40"}, {"ParityReplace", "?"}});

    // Unchecking wins over what the fields still hold: 40 and "?" are applied as 0 and an empty
    // text.
    page.Click(IDC_COMMUNICATIONS_RECEIVE_EVENT);
    page.Click(IDC_COMMUNICATIONS_REPLACE);
    // Far longer than a sensible entry, to show that the page copes with it. Of the port's name,
    // the first 99 characters are applied.
    page.Type(IDC_COMMUNICATIONS_SPEED, std::string(1100, '9'));
    page.Type(IDC_COMMUNICATIONS_PORT, std::string(1100, 'p'));
    ExpectApplied(object, {{"RThreshold", "0"}, {"ParityReplace", ""}, {"CommPort", std::string(99, 'p')}});
  });
}

TEST_F(Pages, TracelyKeepsItsItemsWhileTheLogIsOff) {
  SetAll({{"TracelyInput", "1"}, {"TracelyWarnings", "1"}});
  InFrame(CLSID_PropTracely, [&](const DialogDriver& page, IPropertyPage& object) {
    // The seven boxes in order, with the log's own switch first. The second and the fifth are
    // input and warnings, as set above.
    EXPECT_EQ(Marks(page, IDC_TRACELY_ENABLE, IDC_TRACELY_TRANSFER), "0100100");
    // Disabled, but still showing their marks, so the choice is there when the log is switched on.
    for (int id = IDC_TRACELY_INPUT; id <= IDC_TRACELY_TRANSFER; ++id) EXPECT_FALSE(page.IsEnabled(id)) << id;
    // The switch has to come first, because the other boxes take clicks only once it has enabled
    // them.
    for (const int id : {IDC_TRACELY_ENABLE, IDC_TRACELY_OUTPUT, IDC_TRACELY_WARNINGS, IDC_TRACELY_TRANSFER})
      page.Click(id);
    ExpectApplied(object, {{"Tracely", "-1"},
                           {"TracelyInput", "-1"},
                           {"TracelyOutput", "-1"},
                           {"TracelyEvents", "0"},
                           {"TracelyWarnings", "0"},
                           {"TracelyProperties", "0"},
                           {"TracelyTransfer", "-1"}});

    // Here the switch comes last. The items are disabled again at that point, yet their new marks
    // must still be applied.
    for (const int id : {IDC_TRACELY_EVENTS, IDC_TRACELY_OUTPUT, IDC_TRACELY_ENABLE}) page.Click(id);
    ExpectApplied(object, {{"Tracely", "0"}, {"TracelyInput", "-1"}, {"TracelyOutput", "0"}, {"TracelyEvents", "-1"}});
  });
}

TEST_F(Pages, TerminalLoadsTheFirstControlAndAppliesToBoth) {
  SetAll({{"Rows", "30"}, {"Columns", "90"}, {"ScrollRows", "40"}, {"CaptureMode", "2"}, {"AutoScrollRow", "0"}});
  InFrame(CLSID_PropTerminal, [&](const DialogDriver& page, IPropertyPage& object) {
    // Scrolling by column, by row and by keyboard, then automatic receiving and sending. The
    // second is off because AutoScrollRow was set to 0.
    EXPECT_EQ(Marks(page, IDC_TERMINAL_SCROLL_COLUMN, IDC_TERMINAL_AUTO_SEND), "00111");
    EXPECT_EQ(Marks(page, IDC_TERMINAL_INPUT_ECHO, IDC_TERMINAL_ECHO), "10");
    EXPECT_THAT(Texts(page, IDC_TERMINAL_ROWS, IDC_TERMINAL_SCROLL_ROWS), ElementsAre("30", "90", "40"));
    EXPECT_THAT(Texts(page, IDC_TERMINAL_CAPTURE_MODE, IDC_TERMINAL_CAPTURE_FILE), ElementsAre("Visible", ""));

    for (const int id :
         {IDC_TERMINAL_AUTO_RECEIVE, IDC_TERMINAL_SCROLL_COLUMN, IDC_TERMINAL_INPUT_ECHO, IDC_TERMINAL_ECHO})
      page.Click(id);
    page.Type(IDC_TERMINAL_ROWS, "20");
    page.Choose(IDC_TERMINAL_CAPTURE_MODE, "Binary");
    page.Type(IDC_TERMINAL_CAPTURE_FILE, "C:\\page.txt");
    // The two automatic boxes share one number, in which receiving counts 1 and sending 2. With
    // receiving clicked off, 2 is left.
    ExpectApplied(object, {{"AutoProcess", "2"},
                           {"AutoScrollColumn", "-1"},
                           {"AutoScrollRow", "0"},
                           {"AutoScrollKeyboard", "-1"},
                           {"InputEcho", "0"},
                           {"Echo", "-1"},
                           {"Rows", "20"},
                           {"Columns", "90"},
                           {"ScrollRows", "40"},
                           {"CaptureMode", "1"},
                           {"CaptureFilename", "C:\\page.txt"}});
  });
}

TEST_F(Pages, AboutShowsVersionZeroForAFileWithoutOneAndAppliesNothing) {
  // Named, not taken by address: the tests do not link the library that it comes from.
  const auto unreadable =
      HookImport("GetFileVersionInfoSizeA", decltype(&GetFileVersionInfoSizeA){}, [](LPCSTR, LPDWORD) { return 0UL; });
  Set("CommPort", "COM7");
  const auto othersPort = [&] { return AsAnsiText(CallMember(*other, "CommPort", DISPATCH_PROPERTYGET, {}).value); };
  const auto othersBefore = othersPort();
  InFrame(CLSID_PropAbout, [&](const DialogDriver& page, IPropertyPage& object) {
    EXPECT_EQ(page.Text(IDC_ABOUT_VERSION), "Version 0.0 Build 0");
    // Succeeds without touching either control. The first still has COM7 and the second its own
    // port, so nothing was copied between them.
    EXPECT_EQ(object.Apply(), S_OK);
    EXPECT_EQ(object.IsPageDirty(), S_FALSE);
  });
  EXPECT_EQ(Text("CommPort"), "COM7");
  EXPECT_EQ(othersPort(), othersBefore);
}

// What a form designer's frame does, and Wine's does not.
class OwnFrame : public Pages {
 protected:
  OwnFrame() { page->SetPageSite(&pageSite); }

  // Null clears the selection, by passing a count of 0.
  void Select(IUnknown* object) { EXPECT_EQ(page->SetObjects(object ? 1 : 0, &object), S_OK); }

  // Does what a frame does to show a page: creates its dialog inside the form, shows it, and then
  // the form around it. The driver returned is good until the page is deactivated.
  DialogDriver Activate() {
    const RECT bounds{0, 0, 500, 300};
    EXPECT_EQ(page->Activate(form.Get(), &bounds, FALSE), S_OK);
    EXPECT_EQ(page->Show(SW_SHOW), S_OK);
    ShowWindow(form.Get(), SW_SHOW);
    return DialogDriver(FirstDialogIn(form.Get()));
  }

  HostWindow form;
  PageSite pageSite;
  // Declared last and so released first, while the site and the form that it uses still exist.
  const ComPtr<IPropertyPage> page = Query<IPropertyPage>(CreateInstance(CLSID_PropCommunications).Get());
};

TEST_F(OwnFrame, EveryKindOfEditTellsTheSiteAndMovingTheFocusDoesNot) {
  Select(control.Get());
  const DialogDriver dialog = Activate();
  // Walks the focus through the fields from the port to the threshold. Combo and edit boxes send
  // notifications for this too, which the page must not take for edits.
  for (int id = IDC_COMMUNICATIONS_PORT; id <= IDC_COMMUNICATIONS_THRESHOLD; ++id) SetFocus(dialog.Item(id));
  EXPECT_THAT(pageSite.statuses, IsEmpty());
  for (const auto& edit : std::vector<std::function<void()>>{
           [&] { dialog.Type(IDC_COMMUNICATIONS_PORT, "COM8"); },
           [&] { dialog.Choose(IDC_COMMUNICATIONS_PARITY, "Odd"); },
           [&] { dialog.Type(IDC_COMMUNICATIONS_OUT_BUFFER, "100"); },
           [&] { dialog.Click(IDC_COMMUNICATIONS_ON_COMM); },
       }) {
    edit();
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    page->Apply();
    // One report for the edit and one for Apply. The exchange empties the list, so each kind of
    // edit starts afresh.
    EXPECT_THAT(std::exchange(pageSite.statuses, {}), ElementsAre(PROPPAGESTATUS_DIRTY, PROPPAGESTATUS_CLEAN));
  }
}

TEST_F(OwnFrame, PageFollowsTheSelectionAndAppliesNothingWithoutItsDialog) {
  Set("CommPort", "COM7");
  const DialogDriver dialog = Activate();
  // With nothing selected the page still opens, with empty fields, and Apply has nothing to write
  // to.
  EXPECT_EQ(dialog.Text(IDC_COMMUNICATIONS_PORT), "");
  EXPECT_EQ(page->Apply(), S_OK);
  // Selecting while the dialog is open must fill the fields at once, without another activation.
  Select(control.Get());
  EXPECT_EQ(dialog.Text(IDC_COMMUNICATIONS_PORT), "COM7");

  dialog.Type(IDC_COMMUNICATIONS_PORT, "COM8");
  // Destroys the dialog with the edit in it. Apply then succeeds but writes nothing: COM8 is lost,
  // and the buffer size is not overwritten by a field that no longer exists.
  EXPECT_EQ(page->Deactivate(), S_OK);
  EXPECT_EQ(page->Apply(), S_OK);
  EXPECT_EQ(Text("CommPort"), "COM7");
  EXPECT_EQ(Number("InBufferSize"), 16384);
  // A new dialog is loaded from the control again, not from the lost edit.
  EXPECT_EQ(Activate().Text(IDC_COMMUNICATIONS_PORT), "COM7");
}

TEST_F(OwnFrame, TabMovesWithinThePageAndEnterGoesToTheFrame) {
  const DialogDriver dialog = Activate();
  SetFocus(dialog.Item(IDC_COMMUNICATIONS_IN_BUFFER));
  for (const WPARAM key : {VK_TAB, VK_RETURN}) {
    // The focus is asked for anew in each round, since Tab has moved it by the time Enter is
    // pressed.
    MSG message{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    EXPECT_EQ(page->TranslateAccelerator(&message), S_OK);
  }
  EXPECT_TRUE(dialog.HasFocus(IDC_COMMUNICATIONS_OUT_BUFFER));
  // Tab is missing here because the page used it up. Enter has no use within the page, so it is
  // passed on for the frame's default button.
  EXPECT_THAT(pageSite.keys, ElementsAre(VK_RETURN));
}

// Windows looks for the item after the focused one until it is back at that one, and so must be able to get there.
TEST_F(OwnFrame, PageJoinsTheFramesTabOrderOnlyWhereThatReachesIt) {
  for (const DWORD style : {WS_EX_CONTROLPARENT, 0L}) {
    const HWND holder =
        CreateWindowExA(style, "Static", "", WS_CHILD, 0, 0, 500, 300, form.Get(), nullptr, nullptr, nullptr);
    const RECT bounds{0, 0, 500, 300};
    ASSERT_EQ(page->Activate(holder, &bounds, FALSE), S_OK);
    // The style is either this one bit or 0, so it serves directly as the expected value: the
    // page's dialog has the bit exactly when its holder has it.
    EXPECT_EQ(GetWindowLongA(FirstDialogIn(holder), GWL_EXSTYLE) & WS_EX_CONTROLPARENT, style);
    // Takes the dialog down, so that the next round creates a new one in the other kind of holder.
    page->Deactivate();
  }
}

}  // namespace
