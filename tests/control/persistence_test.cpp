#include <olectl.h>

#include "control/fixture/control_fixture.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

using namespace testing;
using namespace std::literals;

// None has its default value.
const std::pair<const char*, const char*> kChanged[] = {
    {"Enabled", "0"},
    {"Settings", "1200,e,7,2"},
    {"BackColor", "4"},
    {"ForeColor", "14"},
    {"Columns", "100"},
    {"Rows", "30"},
    {"ScrollRows", "50"},
    {"AutoProcess", "2"},
    {"AutoScrollColumn", "-1"},
    {"AutoScrollKeyboard", "0"},
    {"AutoScrollRow", "0"},
    {"AutoSize", "1"},
    {"BackSpace", "1"},
    {"CaptureMode", "2"},
    {"CaptureFilename", "C:\\capture.txt"},
    {"CDTimeOut", "11"},
    {"CTSTimeOut", "12"},
    {"DSRTimeOut", "13"},
    {"DialTimeOut", "14"},
    {"InTimeOut", "15"},
    {"OutTimeOut", "16"},
    {"LookUpTimeOut", "17"},
    {"ColorFilter", "1"},
    {"CommEcho", "-1"},
    {"CommPort", "COM42"},
    {"Tracely", "-1"},
    {"TracelyInput", "-1"},
    {"TracelyOutput", "-1"},
    {"TracelyProperties", "-1"},
    {"TracelyWarnings", "-1"},
    {"TracelyEvents", "-1"},
    {"TracelyTransfer", "-1"},
    {"DialMode", "1"},
    {"Echo", "-1"},
    {"Emulation", "2"},
    {"EndOfLineMode", "1"},
    {"Handshaking", "2"},
    {"IgnoreOnComm", "-1"},
    {"InBufferSize", "2048"},
    {"OutBufferSize", "4096"},
    {"InputEcho", "0"},
    {"InputLen", "18"},
    {"LookUpSeparator", ";"},
    {"LookUpText", "OK;ERROR"},
    {"NullDiscard", "-1"},
    {"ParityReplace", "?"},
    {"RThreshold", "19"},
    {"SThreshold", "20"},
    {"XferProtocol", "6"},
    {"XferStatusDialog", "0"},
    {"StatusbarVisible", "0"},
    {"ToolbarVisible", "0"},
    {"DialStatusDialog", "1"},
    {"UseTAPI", "0"},
    {"BorderStyle", "0"},
    {"PhoneNumber", "555 0100"},
    {"ProjectFilename", "a.pwp"},
    {"AutoZModem", "0"},
    {"ResumeMethod", "1"},
};

ComPtr<IStream> StreamOf(std::string_view bytes) {
  ComPtr<IStream> stream;
  CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
  stream->Write(bytes.data(), bytes.size(), nullptr);
  stream->Seek({}, STREAM_SEEK_SET, nullptr);
  return stream;
}

// Its medium fails every read with the one error.
class FailingStream final : public IStream {
 public:
  explicit FailingStream(HRESULT error) : m_error(error) {}

  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP Read(void*, ULONG, ULONG* read) override {
    if (read) *read = 0;
    return m_error;
  }
  STDMETHODIMP Write(const void*, ULONG, ULONG*) override { return m_error; }
  STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return m_error; }
  STDMETHODIMP SetSize(ULARGE_INTEGER) override { return m_error; }
  STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return m_error; }
  STDMETHODIMP Commit(DWORD) override { return m_error; }
  STDMETHODIMP Revert() override { return m_error; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return m_error; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return m_error; }
  STDMETHODIMP Stat(STATSTG*, DWORD) override { return m_error; }
  STDMETHODIMP Clone(IStream**) override { return m_error; }

 private:
  const HRESULT m_error;
};

// Keeps what it can as text, as a form's file does, and converts it to the type that the reader asks for.
class TextBag final : public IPropertyBag {
 public:
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    const auto found = values.find(ToAnsi(name));
    return found == values.end() ? E_INVALIDARG : VariantChangeType(value, &found->second, 0, value->vt);
  }
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
    types[ToAnsi(name)] = value->vt;
    values[ToAnsi(name)] = value->vt == VT_DISPATCH ? Variant::CopyOf(*value) : ConvertTo(VT_BSTR, *value).value();
    return writeResult;
  }

  std::map<std::string, Variant> values;
  std::map<std::string, VARTYPE> types;
  HRESULT writeResult = S_OK;
};

class Persistence : public ControlTest {
 protected:
  ComPtr<IFont> Font() { return Query<IFont>(Get("Font").pdispVal); }

  void ChangeEverything() {
    for (const auto& [name, value] : kChanged) {
      EXPECT_NE(Text(name), value) << name;
      Set(name, value);
    }
    Font()->put_Italic(TRUE);
    SIZEL extent{1234, 5678};
    As<IOleObject>()->SetExtent(DVASPECT_CONTENT, &extent);
  }

  void ExpectEverythingChanged() {
    for (const auto& [name, value] : kChanged) EXPECT_EQ(Text(name), value) << name;
    BOOL isItalic = FALSE;
    Font()->get_Italic(&isItalic);
    EXPECT_TRUE(isItalic);
    SIZEL extent{};
    As<IOleObject>()->GetExtent(DVASPECT_CONTENT, &extent);
    EXPECT_THAT(extent, FieldsAre(1234, 5678));
  }

  void StartAfresh() {
    control.Reset();
    control = CreateControl();
  }

  std::string Save() {
    const ComPtr<IStream> stream = StreamOf("");
    EXPECT_EQ(As<IPersistStreamInit>()->Save(stream.Get(), TRUE), S_OK);
    std::string bytes(4096, '\0');
    ULONG size = 0;
    stream->Seek({}, STREAM_SEEK_SET, nullptr);
    stream->Read(bytes.data(), bytes.size(), &size);
    return bytes.substr(0, size);
  }

  // The description of the error that the load leaves behind.
  std::string Load(std::string_view bytes) { return Load(*StreamOf(bytes).Get()); }
  std::string Load(IStream& stream) {
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(As<IPersistStreamInit>()->Load(&stream), S_OK);
    ComPtr<IErrorInfo> error;
    Bstr description;
    if (GetErrorInfo(0, error.Put()) == S_OK) error->GetDescription(description.Put());
    return description.Ansi();
  }
};

constexpr char kUnknownFailure[] = "Failed for some unknown reason.";

TEST_F(Persistence, StreamRoundTripHoldsInTheWindowThatComesLater) {
  ChangeEverything();
  const std::string bytes = Save();
  EXPECT_FALSE(Flag("UseTAPI"));
  StartAfresh();
  EXPECT_EQ(Load(bytes), "");
  ExpectEverythingChanged();
  Host();
  for (const auto& [name, value] : kChanged) EXPECT_EQ(Text(name), value) << name;
}

TEST_F(Persistence, StorageRoundTripThroughTheSystemsHelpers) {
  ChangeEverything();
  ComPtr<IStorage> storage;
  const DWORD mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE;
  ASSERT_EQ(StgCreateDocfile(nullptr, mode, 0, storage.Put()), S_OK);
  EXPECT_EQ(As<IPersistStorage>()->Load(storage.Get()), STG_E_FILENOTFOUND);
  ASSERT_EQ(OleSave(As<IPersistStorage>().Get(), storage.Get(), TRUE), S_OK);
  CLSID clsid{};
  ReadClassStg(storage.Get(), &clsid);
  EXPECT_EQ(clsid, CLSID_KelComm);
  EXPECT_EQ(storage->OpenStream(L"Contents", nullptr, STGM_SHARE_EXCLUSIVE, 0, ComPtr<IStream>().Put()), S_OK);

  StartAfresh();
  EXPECT_EQ(As<IPersistStorage>()->Load(storage.Get()), S_OK);
  ExpectEverythingChanged();
}

TEST_F(Persistence, PropertyBagRoundTrip) {
  ChangeEverything();
  Set("RTSEnable", false);
  TextBag bag;
  ASSERT_EQ(As<IPersistPropertyBag>()->Save(&bag, TRUE, TRUE), S_OK);
  EXPECT_EQ(bag.values.size(), 63U);
  EXPECT_EQ(AsLong(bag.values["StatusDialog"]), 1);
  EXPECT_EQ(AsLong(bag.values["UseTAPI"]), 0);
  EXPECT_THAT(bag.types, IsSupersetOf({Pair("_cx", VT_UI4), Pair("Rows", VT_I4), Pair("Emulation", VT_I4),
                                       Pair("Echo", VT_BOOL), Pair("CommPort", VT_BSTR), Pair("Font", VT_DISPATCH)}));

  StartAfresh();
  EXPECT_EQ(As<IPersistPropertyBag>()->Load(&bag, nullptr), S_OK);
  ExpectEverythingChanged();
  EXPECT_FALSE(Flag("RTSEnable")) << "only a stream's load pushes all properties, and with them turns RTS on";

  bag.writeResult = STG_E_MEDIUMFULL;
  EXPECT_EQ(As<IPersistPropertyBag>()->Save(&bag, TRUE, TRUE), STG_E_MEDIUMFULL);
}

TEST_F(Persistence, ValuesThatABagLacksOrSpoilsKeepTheirDefaults) {
  TextBag bag;
  bag.values = {{"Columns", Variant(Bstr("many"))}, {"ResumeMethod", Variant(Bstr("1"))}};
  EXPECT_EQ(As<IPersistPropertyBag>()->Load(&bag, nullptr), S_OK);
  EXPECT_THAT((std::array{Number("Rows"), Number("Columns"), Number("ResumeMethod")}), ElementsAre(25, 80, 1));
}

TEST_F(Persistence, BagMakesNoLargerScrollBackThanAStreamAndTheHostStillMay) {
  static size_t largest = 0;
  const ImportHook watch("malloc", reinterpret_cast<void*>(+[](size_t size) {
                           largest = std::max(largest, size);
                           return malloc(size);
                         }));
  TextBag bag;
  bag.values = {{"ScrollRows", Variant(Bstr("1000000"))}};
  EXPECT_EQ(As<IPersistPropertyBag>()->Load(&bag, nullptr), S_OK);
  EXPECT_EQ(Number("ScrollRows"), 100'000) << "8,000,000 cells at 80 columns";
  bag.values["Columns"] = Variant(Bstr("8"));
  EXPECT_EQ(As<IPersistPropertyBag>()->Load(&bag, nullptr), S_OK);
  EXPECT_EQ(Number("ScrollRows"), 1'000'000);
  Set("Columns", 250);
  EXPECT_EQ(Number("ScrollRows"), 32'000) << "the same cells at the width that comes later";
  EXPECT_THAT(largest, Lt(16U << 20));

  Set("ScrollRows", 150'000);
  EXPECT_EQ(Number("ScrollRows"), 150'000);
}

// A width that the screen refused at first, with the rows that were there, comes when the properties are pushed again:
// after a stream's load, and when the control is given a window.
TEST_F(Persistence, LoadedScrollBackKeepsItsLimitAtAWidthThatComesLater) {
  static size_t largest = 0;
  const ImportHook watch("malloc", reinterpret_cast<void*>(+[](size_t size) {
                           largest = std::max(largest, size);
                           return malloc(size);
                         }));
  Set("Columns", 1000);
  Set("ScrollRows", 8000);
  std::string bytes = Save();
  const std::string rows = "\x03\0"s + std::string("\x40\x1F\0\0", 4);
  ASSERT_EQ(bytes.find(rows), bytes.rfind(rows));
  bytes.replace(bytes.find(rows), rows.size(), "\x03\0"s + std::string("\x40\x42\x0F\0", 4));  // 1,000,000

  StartAfresh();
  Set("Rows", 134);  // too many for 1000 columns
  largest = 0;
  EXPECT_EQ(Load(bytes), "");
  EXPECT_EQ(Number("Columns"), 1000);
  EXPECT_EQ(Number("ScrollRows"), 8000);
  EXPECT_THAT(largest, Lt(16U << 20)) << "after a stream";

  StartAfresh();
  Set("Rows", 134);
  TextBag bag;
  bag.values = {
      {"Columns", Variant(Bstr("1000"))}, {"Rows", Variant(Bstr("25"))}, {"ScrollRows", Variant(Bstr("1000000"))}};
  largest = 0;
  EXPECT_EQ(As<IPersistPropertyBag>()->Load(&bag, nullptr), S_OK);
  Host();
  EXPECT_EQ(Number("Columns"), 1000);
  EXPECT_EQ(Number("ScrollRows"), 8000);
  EXPECT_THAT(largest, Lt(16U << 20)) << "in a window";
}

std::string Long(uint32_t value) { return "\x03\0"s + std::string(reinterpret_cast<char*>(&value), 4); }

TEST_F(Persistence, StreamOfANewControlByteForByte) {
  const std::string yes = "\x0B\0\xFF\xFF"s;
  const std::string no = "\x0B\0\0\0"s;
  const std::string zero = Long(0);
  const std::string empty = "\x08\0\x02\0\0\0\0\0"s;
  const std::string null = "\x08\0\0\0\0\0"s;
  const std::string settings = "\x08\0\x08\0\0\0,\0,\0,\0\0\0"s;  // ",,,": the port keeps its own
  // The class; then version 1, character set 255, no attributes, weight 400, 10 points and the face.
  const std::string font =
      "\x09\0\x03\x52\xE3\x0B\x91\x8F\xCE\x11\x9D\xE3\0\xAA\0\x4B\xB8\x51"
      "\x01\xFF\0\0\x90\x01\xA0\x86\x01\0\x08Terminal"s;
  std::string expected;
  for (const std::string& part : {
           "\0\x09\0\0\xD8\x13\0\0\xD8\x13\0\0"s,             // version, extent
           yes + settings + Long(1) + Long(80),               // Enabled, Settings, BackColor, Columns
           Long(3) + no + yes + yes + zero + zero,            // AutoProcess to BackSpace
           empty + zero + zero + zero + Long(80),             // CaptureFilename to Columns
           no + empty + no + no + no + no + no + no,          // CommEcho, CommPort, the log's switches
           zero + zero + Long(60000) + zero,                  // CTSTimeOut to DSRTimeOut
           no + Long(4) + zero + Long(15) + Long(4),          // Echo to Handshaking
           no + Long(16384) + yes + zero + zero + zero,       // IgnoreOnComm to OutTimeOut
           "\x08\0\x04\0\0\0|\0\0\0"s + empty + Long(10000),  // the lookup
           no + Long(16384) + empty + Long(25) + zero,        // NullDiscard to RThreshold
           yes + zero + zero + Long(5) + Long(2),             // RTSEnable to XferStatusDialog
           font + yes + yes + Long(2),                        // Font, the bars, DialStatusDialog
           no,                                                // UseTAPI, which is true
           Long(1) + null + null + no + yes + zero,           // BorderStyle to ResumeMethod
       }) {
    expected += part;
  }
  EXPECT_EQ(Save(), expected);
  ULARGE_INTEGER size{};
  EXPECT_EQ(As<IPersistStreamInit>()->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, expected.size());

  Set("UseTAPI", false);
  Set("Tracely", true);
  EXPECT_EQ(Load(expected), "");
  EXPECT_TRUE(Flag("UseTAPI"));
  EXPECT_FALSE(Flag("Tracely"));
}

TEST_F(Persistence, NewerVersionLoadsNothing) {
  std::string bytes = Save();
  bytes[1] = '\x0A';
  Set("Columns", 60);
  EXPECT_EQ(Load(bytes), kUnknownFailure);
  EXPECT_EQ(Number("Columns"), 60);
  EXPECT_TRUE(Flag("UseTAPI"));
}

TEST_F(Persistence, FailedReadLeavesTheMessageOfItsError) {
  const std::pair<HRESULT, std::string> cases[] = {
      {E_OUTOFMEMORY, "Not enough memory to load Kel Comm Objects."},
      {E_FAIL, kUnknownFailure},
      {E_UNEXPECTED, "There was an unexpected error loading the properties of Kel Comm."},
      {STG_E_READFAULT, ""}};
  for (const auto& [error, description] : cases) {
    FailingStream stream(error);
    EXPECT_EQ(Load(stream), description) << std::hex << error;
  }
}

TEST_F(Persistence, CutStreamKeepsWhatCameBeforeAndLeavesUseTapiAlone) {
  Set("Columns", 60);
  const std::string bytes = Save();
  StartAfresh();
  for (size_t size = 0; size < bytes.size(); ++size) {
    ASSERT_EQ(Load(bytes.substr(0, size)), kUnknownFailure) << size;
    ASSERT_TRUE(Flag("UseTAPI")) << size;
  }
  EXPECT_EQ(Number("Columns"), 60);
}

TEST_F(Persistence, CorruptStreamCrashesNothingAndTakesLittleMemory) {
  const std::string bytes = Save();
  static size_t largest = 0;
  const ImportHook watch("malloc", reinterpret_cast<void*>(+[](size_t size) {
                           largest = std::max(largest, size);
                           return malloc(size);
                         }));
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (const char wrong : {'\x09', '\x7F'}) {
      std::string corrupt = bytes;
      corrupt[at] = wrong;
      Load(corrupt);
    }
  }
  EXPECT_THAT(largest, AllOf(Gt(0U), Lt(16U << 20)));
  EXPECT_EQ(Load(bytes), "");
  EXPECT_EQ(Save(), bytes);
}

// Two forms that are each within the limit, where the second's Columns comes before its ScrollRows, and a host that
// widens the screen after a load.
TEST_F(Persistence, LoadedScrollBackStaysSmallWhateverChangesItsWidth) {
  Set("Columns", 8);
  Set("ScrollRows", 1'000'000);
  const std::string narrow = Save();
  Set("ScrollRows", 0);
  Set("Columns", 250);
  const std::string wide = Save();
  StartAfresh();
  static size_t largest = 0;
  const ImportHook watch("malloc", reinterpret_cast<void*>(+[](size_t size) {
                           largest = std::max(largest, size);
                           return malloc(size);
                         }));
  EXPECT_EQ(Load(narrow), "");
  EXPECT_EQ(Number("ScrollRows"), 1'000'000);
  EXPECT_EQ(Load(wide), "");
  EXPECT_THAT((std::array{Number("Columns"), Number("ScrollRows")}), ElementsAre(250, 0));
  EXPECT_LT(largest, 16U << 20) << "loading the second form";
  Load(narrow);
  Set("Columns", 250);
  EXPECT_THAT((std::array{Number("Columns"), Number("ScrollRows")}), ElementsAre(250, 32'000));
  EXPECT_LT(largest, 16U << 20) << "widening after a load";

  // What the host asks for itself is its own.
  Set("ScrollRows", 40'000);
  Set("Columns", 300);
  EXPECT_EQ(Number("ScrollRows"), 40'000);
}

// A host's own rows have only the screen's limit, and a form's width comes before the form's rows: at that width the
// rows that are there keep the loaded limit.
TEST_F(Persistence, WidthOfALoadedFormHoldsTheHostsRowsToTheLimit) {
  Set("Columns", 250);
  const std::string wide = Save();
  TextBag bag;
  ASSERT_EQ(As<IPersistPropertyBag>()->Save(&bag, TRUE, TRUE), S_OK);
  static size_t largest = 0;
  const ImportHook watch("malloc", reinterpret_cast<void*>(+[](size_t size) {
                           largest = std::max(largest, size);
                           return malloc(size);
                         }));
  const std::pair<const char*, std::function<void()>> loads[] = {
      {"stream", [&] { EXPECT_EQ(Load(wide), ""); }},
      {"bag", [&] { EXPECT_EQ(As<IPersistPropertyBag>()->Load(&bag, nullptr), S_OK); }}};
  for (const auto& [form, load] : loads) {
    StartAfresh();
    Set("Columns", 8);
    Set("ScrollRows", 1'000'000);
    largest = 0;
    load();
    EXPECT_EQ(Number("Columns"), 250) << form;
    EXPECT_LT(largest, 16U << 20) << form;
  }
}

// The far end changes the width too, and its change goes straight to the screen: to the one that served the load, or
// to the one in the window that the control is given after it.
TEST_F(Persistence, LoadedScrollBackKeepsItsLimitAtAWidthFromTheLine) {
  static size_t largest = 0;
  const ImportHook watch("malloc", reinterpret_cast<void*>(+[](size_t size) {
                           largest = std::max(largest, size);
                           return malloc(size);
                         }));
  const struct {
    int columns;
    int rows;
    std::string_view load;
  } cases[] = {{8, 1'000'000, "stream"},
               {2, 4'000'000, "stream"},
               {1, 8'000'000, "stream"},
               {8, 1'000'000, "bag"},
               {8, 1'000'000, "stream, then a window"}};
  for (const auto& [columns, rows, load] : cases) {
    SCOPED_TRACE(Format("%d columns, %s", columns, load.data()));
    host.reset();
    StartAfresh();
    Set("Columns", columns);
    Set("ScrollRows", rows);
    const std::string stream = Save();
    TextBag bag;
    ASSERT_EQ(As<IPersistPropertyBag>()->Save(&bag, TRUE, TRUE), S_OK);
    StartAfresh();
    if (load == "bag") {
      EXPECT_EQ(As<IPersistPropertyBag>()->Load(&bag, nullptr), S_OK);
    } else {
      EXPECT_EQ(Load(stream), "");
    }
    if (load.ends_with("window")) Host();
    EXPECT_EQ(Number("ScrollRows"), rows);
    Open();
    largest = 0;
    for (const auto& [sequence, width] : {std::pair{"\x1B[?3h", 132}, {"\x1B[?3l", 80}}) {
      cable.Send(sequence);
      EXPECT_TRUE(WaitUntil([&] { return Number("Columns") == width; })) << sequence;
      EXPECT_LE(Number("Columns") * Number("ScrollRows"), 8'000'000) << sequence;
      if (host && width == 132) SaveScreenshot("control_wide_after_load");
    }
    EXPECT_LT(largest, 16U << 20);
  }

  // What the host asks for itself has only the screen's own limit, at the far end's width too.
  Set("ScrollRows", 100'000);
  cable.Send("\x1B[?3h");
  EXPECT_TRUE(WaitUntil([&] { return Number("Columns") == 132; }));
  EXPECT_EQ(Number("ScrollRows"), 100'000);
}

TEST_F(Persistence, LoadingAndSavingWriteNoPropertyToTheLog) {
  StartLog();
  Set("TracelyProperties", true);
  TextBag bag;
  As<IPersistPropertyBag>()->Save(&bag, TRUE, TRUE);
  As<IPersistPropertyBag>()->Load(&bag, nullptr);
  Load(Save());
  EXPECT_THAT(ReadLog(), Not(HasSubstr(".Rows")));
  Set("Rows", 30);
  EXPECT_THAT(ReadLog(), HasSubstr("Comm1.Rows = 30"));
}

TEST_F(Persistence, IsDirtyBetweenAChangeAndTheNextSaveOrLoad) {
  const auto persistent = As<IPersistStreamInit>();
  EXPECT_EQ(persistent->InitNew(), S_OK);
  EXPECT_EQ(persistent->IsDirty(), S_FALSE);
  Font()->put_Italic(TRUE);
  EXPECT_EQ(persistent->IsDirty(), S_OK);
  const std::string bytes = Save();
  EXPECT_EQ(persistent->IsDirty(), S_FALSE);
  Set("Rows", 30);
  EXPECT_EQ(persistent->IsDirty(), S_OK);
  Load(bytes);
  EXPECT_EQ(persistent->IsDirty(), S_FALSE);
}

}  // namespace
