// The library as a COM server: registration, class objects, aggregation and late binding.
#include <olectl.h>

#include "control/fixture/control_fixture.h"
#include "platform/scope.h"
#include "platform/text.h"
#include "rig/program.h"

namespace {

using namespace testing;
using Server = ControlTest;
using Registry = std::map<std::string, std::string>;

// What a test needs to know of a class. `key` is compared as the registry spells it, so the case
// of its digits counts, and `progId` is the name without the version suffix `.1`, which the tests
// add. `iid` is the interface asked for on creation and also decides which keys are expected.
struct Class {
  const CLSID& clsid;
  std::string key;
  std::string progId;
  std::string description;
  const IID& iid;
};

const Class kClasses[] = {
    {CLSID_KelComm, "{AC7079FB-0AC8-4ea7-BC2F-F2778D23CEF3}", "Portwright.CommControl", "Portwright Control",
     IID_IKelComm},
    {CLSID_PropCommunications, "{CB2092C9-F09F-4559-898F-821E0B64B115}", "Portwright.Comm.PropCommunications",
     "PropCommunications Class", IID_IPropertyPage},
    {CLSID_PropTracely, "{3EF35F00-C943-4A8A-AF2E-1ED8626C54D0}", "Portwright.PropTracely", "PropTracely Class",
     IID_IPropertyPage},
    {CLSID_PropTerminal, "{F97FB10D-BC17-46BD-A8A6-2A2F9E2D7FFC}", "Portwright.PropTerminal", "PropTerminal Class",
     IID_IPropertyPage},
    {CLSID_PropAbout, "{7A9C2043-30BA-4621-ACCA-5E7257777F10}", "Portwright.PropAboutComm", "PropAbout",
     IID_IPropertyPage},
    {CLSID_ScriptExtension, "{F51D9948-E1C4-43E2-BDEA-ACF227E1E54E}", "Portwright.ScriptExtension",
     "Kel Comm Script Extension Class", IID_IScriptExtension},
    {CLSID_TapiLocation, "{93C8E029-E99E-4159-A17B-5521B579F805}", "Portwright.TapiLocation", "TAPI Location",
     IID_ITapiLocation},
    {CLSID_CommPort, "{8C7A5605-F0AE-42AC-9190-2800D2A39539}", "Portwright.CommPort", "CommPort Object", IID_ICommPort},
};

// Asks the library's own entry point: S_OK means that nothing holds it any more, S_FALSE that
// objects or locks remain.
HRESULT CanUnload() { return EntryPoint<decltype(DllCanUnloadNow)>("DllCanUnloadNow")(); }

// Goes to the library directly and not through the registry, so the tests that use it work whether
// or not the classes are registered.
HRESULT GetFactory(REFCLSID clsid, ComPtr<IClassFactory>& factory) {
  return EntryPoint<decltype(DllGetClassObject)>("DllGetClassObject")(clsid, IID_IClassFactory, factory.PutVoid());
}

std::string LibraryPath() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(ModuleUnderTest(), path, MAX_PATH);
  return path;
}

// Every key at and below `root` with its default value, by its path from there; a named value as "path:name".
Registry ReadTree(const std::string& root, const std::string& path = "") {
  HKEY key = nullptr;
  // A key that doesn't exist gives an empty map, while one that exists without content gives a map
  // with one entry. The check after unregistering relies on that difference.
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, (root + path).c_str(), &key) != ERROR_SUCCESS) return {};
  const ScopeExit close([&] { RegCloseKey(key); });
  Registry tree{{path, ""}};
  char name[MAX_PATH];
  char text[2 * MAX_PATH];
  for (DWORD index = 0;; ++index) {
    // Both sizes go in as the room there is and come back as the length used, so they are set
    // again for each value. Otherwise a short name would leave too little room for the next.
    DWORD nameSize = sizeof name;
    DWORD textSize = sizeof text;
    if (RegEnumValueA(key, index, name, &nameSize, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &textSize)) break;
    // A value without a name is the key's default and replaces the empty text under the path
    // itself; ThreadingModel below `\InprocServer32` becomes `\InprocServer32:ThreadingModel`.
    tree[nameSize ? path + ":" + name : path] = text;
  }
  for (DWORD index = 0; RegEnumKeyA(key, index, name, sizeof name) == ERROR_SUCCESS; ++index) {
    // The root stays the same while the path grows, so keys come out relative to the root: `\Verb`
    // first, then `\Verb\0`. No two paths are alike, so the merge loses nothing.
    tree.merge(ReadTree(root, path + "\\" + name));
  }
  return tree;
}

// Builds the complete key, and since maps are compared as a whole, a key too many fails a test
// just as a missing one does.
Registry ExpectedClassKey(const Class& entry) {
  Registry tree{{"", entry.description},
                {"\\Programmable", ""},
                {"\\InprocServer32", LibraryPath()},
                {"\\InprocServer32:ThreadingModel", "Apartment"}};
  // Property pages don't point back to a ProgID or the type library, though their ProgID keys are
  // expected to exist like the others.
  if (entry.iid != IID_IPropertyPage) {
    tree.insert({{"\\ProgID", entry.progId + ".1"},
                 {"\\VersionIndependentProgID", entry.progId},
                 {"\\TypeLib", "{05AB9595-C68B-4e7e-8D4D-4680446A04F8}"}});
  }
  if (entry.iid == IID_IKelComm) {
    tree.insert({{"\\Control", ""},
                 {"\\Insertable", ""},
                 {"\\ToolboxBitmap32", LibraryPath() + ", 101"},
                 {"\\MiscStatus", "0"},
                 {"\\MiscStatus\\1", "131473"},
                 {"\\Verb", ""},
                 {"\\Verb\\0", "&Properties...,0,2"},
                 {"\\Version", "1.0"}});
  }
  return tree;
}

HRESULT LoadRegisteredTypes() {
  ComPtr<ITypeLib> library;
  return LoadRegTypeLib(LIBID_Portwright, 1, 0, 0x409, library.Put());
}

TEST_F(Server, Regsvr32RegistersEveryClassAndTakesItBack) {
  // A leftover from an earlier registration. The exact comparison below passes only if registering
  // clears the class's key first.
  RegSetValueA(HKEY_CLASSES_ROOT, ("CLSID\\" + kClasses[0].key + "\\Stale").c_str(), REG_SZ, "", 0);
  ASSERT_EQ(RunProgram("regsvr32 /s \"" + LibraryPath() + '"').status, 0);
  EXPECT_EQ(LoadRegisteredTypes(), S_OK);
  for (const Class& entry : kClasses) {
    SCOPED_TRACE(entry.progId);
    Registry progIdKey{{"", entry.description}, {"\\CLSID", entry.key}};
    EXPECT_EQ(ReadTree(entry.progId + ".1"), progIdKey);
    progIdKey["\\CurVer"] = entry.progId + ".1";
    EXPECT_EQ(ReadTree(entry.progId), progIdKey);
    EXPECT_EQ(ReadTree("CLSID\\" + entry.key), ExpectedClassKey(entry));

    CLSID clsid{};
    ComPtr<IUnknown> object;
    EXPECT_EQ(CLSIDFromProgID(ToWide(entry.progId).c_str(), &clsid), S_OK);
    // Takes the way of a real host, from name to class id to object, so the registered path and
    // entries have to work and not just look right.
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, entry.iid, object.PutVoid()), S_OK);
  }

  ASSERT_EQ(RunProgram("regsvr32 /s /u \"" + LibraryPath() + '"').status, 0);
  EXPECT_NE(LoadRegisteredTypes(), S_OK);
  for (const Class& entry : kClasses) {
    for (const std::string& key : {entry.progId, entry.progId + ".1", "CLSID\\" + entry.key}) {
      EXPECT_THAT(ReadTree(key), IsEmpty()) << key;
    }
  }
  // Unregistering deletes whole trees below CLSID. A class of the system that is still there shows
  // that it stopped at the library's own.
  EXPECT_THAT(ReadTree("CLSID\\{0BE35203-8F91-11CE-9DE3-00AA004BB851}"), Not(IsEmpty())) << "the system's font class";
}

TEST_F(Server, RegistrationReportsTheRegistrysRefusal) {
  // The replacement applies within this process, so the entry point is called directly; regsvr32
  // would run in another. The Win32 code has to come out as its HRESULT, 5 as 0x80070005.
  const auto denied = HOOK_IMPORT(RegCreateKeyExW, [](auto...) { return ERROR_ACCESS_DENIED; });
  EXPECT_EQ(EntryPoint<decltype(DllRegisterServer)>("DllRegisterServer")(), E_ACCESSDENIED);
}

TEST_F(Server, ObjectsAndLocksKeepTheLibraryLoaded) {
  // The fixture's control alone would keep the library loaded, and the S_OK at the end could never
  // come.
  control.Reset();
  for (const Class& entry : kClasses) {
    const ComPtr<IUnknown> object = CreateInstance(entry.clsid);
    EXPECT_EQ(CanUnload(), S_FALSE) << entry.progId;
  }
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(GetFactory(LIBID_Portwright, factory), CLASS_E_CLASSNOTAVAILABLE);
  // The first pass leaves a lock behind with no object left, the second takes it back, so the
  // order matters. The factory is let go before the question, so that only the lock can count.
  for (const BOOL lock : {TRUE, FALSE}) {
    ASSERT_EQ(GetFactory(CLSID_KelComm, factory), S_OK);
    factory->LockServer(lock);
    factory.Reset();
    EXPECT_EQ(CanUnload(), lock ? S_FALSE : S_OK);
  }
}

TEST_F(Server, EveryInterfaceOfTheControlLeadsToOneIdentity) {
  // COM tells objects apart by their IUnknown pointer, so that pointer must be the same whichever
  // interface the question is put to.
  const auto identity = Query<IUnknown>(control.Get());
  for (const IID& iid : {IID_IKelComm,
                         IID_IDispatch,
                         IID_IViewObjectEx,
                         IID_IViewObject2,
                         IID_IViewObject,
                         IID_IOleInPlaceObjectWindowless,
                         IID_IOleInPlaceObject,
                         IID_IOleWindow,
                         IID_IOleInPlaceActiveObject,
                         IID_IOleControl,
                         IID_IOleObject,
                         IID_IPersistStreamInit,
                         IID_IPersist,
                         IID_ISupportErrorInfo,
                         IID_IConnectionPointContainer,
                         IID_ISpecifyPropertyPages,
                         IID_IQuickActivate,
                         IID_IPersistStorage,
                         IID_IPersistPropertyBag,
                         IID_IDataObject,
                         IID_IProvideClassInfo,
                         IID_IProvideClassInfo2}) {
    EXPECT_EQ(Query<IUnknown>(Query<IUnknown>(control.Get(), iid).Get()).Get(), identity.Get())
        << std::hex << iid.Data1;
  }
  // IPersistStreamInit doesn't derive from IPersistStream, so supporting the one doesn't imply the
  // other.
  EXPECT_FALSE(Query<IPersistStream>(control.Get()));
  EXPECT_EQ(control->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
}

// IKelComm's own members have a test of their own.
TEST_F(Server, EveryOtherInterfaceRefusesANullOutPointer) {
  const auto object = As<IOleObject>();
  const auto view = As<IViewObjectEx>();
  const auto data = As<IDataObject>();
  const auto points = As<IConnectionPointContainer>();
  ComPtr<IConnectionPoint> events;
  ASSERT_EQ(points->FindConnectionPoint(DIID__IKelCommEvents, events.Put()), S_OK);
  ComPtr<IEnumConnectionPoints> everyPoint;
  ASSERT_EQ(points->EnumConnectionPoints(everyPoint.Put()), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(GetFactory(CLSID_KelComm, factory), S_OK);
  FORMATETC picture{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
  DVEXTENTINFO sizing{sizeof sizing, DVEXTENT_CONTENT, {}};
  const RECT bounds{0, 0, 10, 10};
  const POINT inside{1, 1};
  LPOLESTR name = const_cast<LPOLESTR>(L"Rows");

  // Each call waits in a function until the loop runs it, which lets the failure name it. The
  // cases with an icon, an odd GUID kind or DATADIR_SET ask for something else that could be
  // refused: the null pointer has to win over that.
  const std::pair<const char*, std::function<HRESULT()>> calls[] = {
      {"GetClientSite", [&] { return object->GetClientSite(nullptr); }},
      {"GetMoniker", [&] { return object->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJFULL, nullptr); }},
      {"GetClipboardData", [&] { return object->GetClipboardData(0, nullptr); }},
      {"EnumVerbs", [&] { return object->EnumVerbs(nullptr); }},
      {"GetUserClassID", [&] { return object->GetUserClassID(nullptr); }},
      {"GetUserType", [&] { return object->GetUserType(USERCLASSTYPE_FULL, nullptr); }},
      {"GetExtent", [&] { return object->GetExtent(DVASPECT_CONTENT, nullptr); }},
      {"GetExtent of an icon", [&] { return object->GetExtent(DVASPECT_ICON, nullptr); }},
      {"Advise", [&] { return object->Advise(nullptr, nullptr); }},
      {"EnumAdvise", [&] { return object->EnumAdvise(nullptr); }},
      {"GetMiscStatus", [&] { return object->GetMiscStatus(DVASPECT_CONTENT, nullptr); }},
      {"GetControlInfo", [&] { return As<IOleControl>()->GetControlInfo(nullptr); }},
      {"QuickActivate", [&] { return As<IQuickActivate>()->QuickActivate(nullptr, nullptr); }},
      {"GetContentExtent", [&] { return As<IQuickActivate>()->GetContentExtent(nullptr); }},
      {"GetClassInfo", [&] { return As<IProvideClassInfo2>()->GetClassInfo(nullptr); }},
      {"GetGUID", [&] { return As<IProvideClassInfo2>()->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr); }},
      {"GetGUID of another kind", [&] { return As<IProvideClassInfo2>()->GetGUID(99, nullptr); }},
      {"GetWindow", [&] { return As<IOleInPlaceObjectWindowless>()->GetWindow(nullptr); }},
      {"GetDropTarget", [&] { return As<IOleInPlaceObjectWindowless>()->GetDropTarget(nullptr); }},
      {"GetColorSet", [&] { return view->GetColorSet(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, nullptr); }},
      {"GetExtent of the view", [&] { return view->GetExtent(DVASPECT_CONTENT, -1, nullptr, nullptr); }},
      {"GetRect", [&] { return view->GetRect(DVASPECT_CONTENT, nullptr); }},
      {"GetRect of an icon", [&] { return view->GetRect(DVASPECT_ICON, nullptr); }},
      {"GetViewStatus", [&] { return view->GetViewStatus(nullptr); }},
      {"QueryHitPoint", [&] { return view->QueryHitPoint(DVASPECT_CONTENT, &bounds, inside, 0, nullptr); }},
      {"QueryHitRect", [&] { return view->QueryHitRect(DVASPECT_CONTENT, &bounds, &bounds, 0, nullptr); }},
      {"GetNaturalExtent",
       [&] { return view->GetNaturalExtent(DVASPECT_CONTENT, -1, nullptr, nullptr, &sizing, nullptr); }},
      {"GetData", [&] { return data->GetData(&picture, nullptr); }},
      {"QueryGetData", [&] { return data->QueryGetData(nullptr); }},
      {"EnumFormatEtc", [&] { return data->EnumFormatEtc(DATADIR_GET, nullptr); }},
      {"EnumFormatEtc to set", [&] { return data->EnumFormatEtc(DATADIR_SET, nullptr); }},
      {"GetCanonicalFormatEtc", [&] { return data->GetCanonicalFormatEtc(&picture, nullptr); }},
      {"DAdvise", [&] { return data->DAdvise(&picture, 0, nullptr, nullptr); }},
      {"EnumDAdvise", [&] { return data->EnumDAdvise(nullptr); }},
      {"GetClassID", [&] { return As<IPersistStreamInit>()->GetClassID(nullptr); }},
      {"GetSizeMax", [&] { return As<IPersistStreamInit>()->GetSizeMax(nullptr); }},
      {"GetPages", [&] { return As<ISpecifyPropertyPages>()->GetPages(nullptr); }},
      {"EnumConnectionPoints", [&] { return points->EnumConnectionPoints(nullptr); }},
      {"FindConnectionPoint", [&] { return points->FindConnectionPoint(DIID__IKelCommEvents, nullptr); }},
      {"GetConnectionInterface", [&] { return events->GetConnectionInterface(nullptr); }},
      {"GetConnectionPointContainer", [&] { return events->GetConnectionPointContainer(nullptr); }},
      {"Advise a sink", [&] { return events->Advise(&sink, nullptr); }},
      {"EnumConnections", [&] { return events->EnumConnections(nullptr); }},
      {"Next", [&] { return everyPoint->Next(1, nullptr, nullptr); }},
      {"Clone", [&] { return everyPoint->Clone(nullptr); }},
      {"GetTypeInfoCount", [&] { return control->GetTypeInfoCount(nullptr); }},
      {"GetTypeInfo", [&] { return control->GetTypeInfo(0, 0, nullptr); }},
      {"GetIDsOfNames", [&] { return control->GetIDsOfNames(IID_NULL, &name, 1, 0, nullptr); }},
      {"CreateInstance", [&] { return factory->CreateInstance(nullptr, IID_IUnknown, nullptr); }},
  };
  for (const auto& [call, run] : calls) EXPECT_EQ(run(), E_POINTER) << call;
}

// As a form designer's extender: it answers for IDispatch itself.
class Outer final : public TestDispatch {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    // Anything but the two interfaces of its own goes to the inner object. Both of these get the
    // same IDispatch pointer, so there is one identity to compare with.
    if (iid != IID_IUnknown && iid != IID_IDispatch) return inner->QueryInterface(iid, result);
    return ComPtr(this).CopyTo(reinterpret_cast<IDispatch**>(result));
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override { return --references; }
  // No member is ever found here, so an inner object that looked for its properties through the
  // outer IDispatch would fail.
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

  ULONG references = 0;
  // The inner object's own IUnknown, which doesn't pass its calls on to the outer one. As the last
  // member it is released first, while `references` can still be used.
  ComPtr<IUnknown> inner;
};

TEST_F(Server, EveryClassCanBeAggregated) {
  for (const Class& entry : kClasses) {
    SCOPED_TRACE(entry.progId);
    Outer outer;
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(GetFactory(entry.clsid, factory), S_OK);
    // An aggregate has to be created through IUnknown, because the outer object needs that one
    // pointer to manage the inner; with another interface creation must fail.
    EXPECT_EQ(factory->CreateInstance(&outer, entry.iid, outer.inner.PutVoid()), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, outer.inner.PutVoid()), S_OK);
    // The inner object must not hold a reference to the outer one: the outer one holds the inner,
    // and neither would ever be freed.
    EXPECT_EQ(outer.references, 0U);

    const auto part = Query<IUnknown>(&outer, entry.iid);
    // A reference taken on an interface of the inner object counts on the outer, which owns the
    // lifetime of both.
    EXPECT_EQ(outer.references, 1U);
    EXPECT_EQ(Query<IUnknown>(part.Get()).Get(), &outer);
    if (ULARGE_INTEGER size; const auto persistent = Query<IPersistStreamInit>(&outer)) {
      EXPECT_EQ(persistent->GetSizeMax(&size), S_OK) << "the control saves its own properties, not the outer object's";
    }
  }
}

TEST_F(Server, VariablesPassedByReferenceReachByValueParameters) {
  Variant variable(7);
  long number = 9;
  // A plain VARIANT that only points to the caller's variable and owns nothing, so it needs no
  // clearing. One case points to a whole variant, the other to a bare long.
  const auto referenceTo = [](void* target, VARTYPE type) {
    VARIANT reference{};
    reference.vt = VT_BYREF | type;
    reference.byref = target;
    return reference;
  };
  for (auto [argument, port] :
       {std::pair(referenceTo(&variable, VT_VARIANT), "COM7"), std::pair(referenceTo(&number, VT_I4), "COM9")}) {
    // In a property put the new value must be passed as a named argument with this id.
    DISPID newValue = DISPID_PROPERTYPUT;
    DISPPARAMS given{&argument, &newValue, 1, 1};
    EXPECT_EQ(control->Invoke(0x1C, IID_NULL, 0, DISPATCH_PROPERTYPUT, &given, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Text("CommPort"), port);
    EXPECT_TRUE(argument.vt & VT_BYREF) << "the caller's argument is left as it was";
  }
  EXPECT_EQ(control->Invoke(0x1C, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

}  // namespace
