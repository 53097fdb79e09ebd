// Stored forms are outside input: a form's file can be damaged, edited by hand or made by anyone. This loads damaged
// and made-up streams, storages and property bags into controls with and without a window, and fails on a crash, on a
// load that hangs or asks for much memory, and on memory that stays taken. Each round is made from the seed and its
// number alone, so a round that fails runs again by itself:
//   PORTWRIGHT_LOAD_FUZZ_SECONDS=600 PORTWRIGHT_LOAD_FUZZ_SEED=2 tests/rig/run build/load_fuzz.exe
//   PORTWRIGHT_LOAD_FUZZ_SEED=2 PORTWRIGHT_LOAD_FUZZ_ROUND=417 tests/rig/run build/load_fuzz.exe
// A failing form is kept in build/fuzz, or the Windows folder that PORTWRIGHT_LOAD_FUZZ_FINDINGS names. A round that
// runs by itself keeps all of its forms there, and a picture of each window in build/screenshots; with
// PORTWRIGHT_LOAD_FUZZ_REPEAT=N it runs N times, and the heap is to keep nothing of the later ones.
// PORTWRIGHT_LOAD_FUZZ_ROUNDS=N runs that many rounds, however long they take, instead of the seconds.
#include <olectl.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "com/boundary.h"
#include "control/fixture/control_fixture.h"
#include "platform/deadline.h"
#include "platform/text.h"
#include "rig/process_usage.h"
#include "rig/test_files.h"
#include "rig/waiting.h"

namespace {

using namespace std::literals;

// No load of a sound form needs more at once: the largest scroll-back that a load may make is 8 MB a plane.
constexpr size_t kMostBytesAtOnce = 16U << 20;
// Long, because a loaded machine is not a hang.
constexpr DWORD kLongestCase = 30'000;
// Windows keeps a little from the first use of each facility, so growth counts from when all have been used.
constexpr int kWarmUpRounds = 30;
constexpr int kMostGrowth = 64 * 1024;
constexpr int kRepeats = 50;
constexpr size_t kSuspects = 8;  // rounds run again
// Wine 8 loses this much in each WaitCommEvent that has to wait, in any program: the thread-local data of a helper
// thread.
constexpr int kWineLeakPerWait = 180;

int Setting(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::stoi(value) : otherwise;
}

std::string SettingText(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? value : otherwise;
}

// What is being loaded now, kept where a crash or the watchdog can write it out.
struct Case {
  unsigned seed = 0;
  int round = -1;
  int load = 0;
  std::string kind;   // "stream", "storage" or "bag"
  std::string input;  // the bytes of a stream, or a bag described line by line
};

Case g_case;
std::atomic<ULONGLONG> g_caseStart{0};
std::atomic<size_t> g_largestAllocation{0};
std::map<std::string, int> g_tally;

std::string g_findings;  // the folder

bool g_keepsEveryForm = false;  // when one round runs again

std::string KeepForm() {
  const std::string path =
      Format("%s\\load-%u-%d-%d.%s", g_findings.c_str(), g_case.seed, g_case.round, g_case.load, g_case.kind.c_str());
  if (const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, g_case.input.data(), g_case.input.size(), &written, nullptr);
    CloseHandle(file);
  }
  return path;
}

void WriteFinding(const char* what) {
  const std::string path = KeepForm();
  std::printf(
      "\nFINDING: %s, in load %d of round %d (a %s). The form is kept as %s.\n"
      "Again: PORTWRIGHT_LOAD_FUZZ_SEED=%u PORTWRIGHT_LOAD_FUZZ_ROUND=%d tests/rig/run build/load_fuzz.exe\n",
      what, g_case.load, g_case.round, g_case.kind.c_str(), path.c_str(), g_case.seed, g_case.round);
  std::fflush(stdout);
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  WriteFinding(Format("exception %08lX at %p", record.ExceptionCode, record.ExceptionAddress).c_str());
  TerminateProcess(GetCurrentProcess(), 2);
  return EXCEPTION_EXECUTE_HANDLER;
}

DWORD WINAPI Watch(void*) {
  for (;;) {
    Sleep(500);
    const ULONGLONG start = g_caseStart;
    if (start && GetTickCount64() - start > kLongestCase) {
      WriteFinding(Format("a hang: one load and its checks took more than %lu ms", kLongestCase).c_str());
      TerminateProcess(GetCurrentProcess(), 3);
    }
  }
}

class Random {
 public:
  Random(unsigned seed, int round) {
    std::seed_seq sequence{seed, static_cast<unsigned>(round)};
    m_engine.seed(sequence);
  }

  uint32_t Next() { return m_engine(); }
  size_t Below(size_t limit) { return limit ? m_engine() % limit : 0; }
  bool OneIn(int chances) { return Below(chances) == 0; }
  template <class Item>
  const Item& Any(const std::vector<Item>& items) {
    return items[Below(items.size())];
  }

  // Numbers where code tends to go wrong, or any number.
  uint32_t Number() {
    static const std::vector<uint32_t> kEdges = {
        0,         1,          2,          7,          8,          0x7F,       0x80,       0xFF,      0x100,
        250,       255,        1000,       32767,      32768,      65534,      65535,      65536,     1'000'000,
        8'000'000, 0x7FFFFFFE, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFF8000};
    switch (Below(4)) {
      case 0:
        return Next();
      case 1:
        return Below(300);
      default:
        return Any(kEdges);
    }
  }
  double Real() {
    static const std::vector<double> kEdges = {0.0,
                                               -0.0,
                                               0.5,
                                               -1.0,
                                               2147483647.5,
                                               2147483648.0,
                                               -2147483649.0,
                                               4294967296.0,
                                               1e300,
                                               -1e300,
                                               std::numeric_limits<double>::denorm_min(),
                                               std::numeric_limits<double>::infinity(),
                                               -std::numeric_limits<double>::infinity(),
                                               std::numeric_limits<double>::quiet_NaN()};
    return OneIn(4) ? static_cast<int32_t>(Number()) : Any(kEdges);
  }

  // Long ones, ones with nulls, signs, paths and characters beyond ASCII.
  std::wstring Text() {
    static const std::vector<std::wstring> kWords = {
        L"",       L"COM1",          L"COM255",       L"9600,n,8,1", L",,,",  L"|",   L"OK|ERROR",
        L"%s%n%x", L"..\\..\\x",     L"C:\\",         L"\\\\?\\",    L"NUL",  L"CON", L"\xFEFF",
        L"\xD800", L"\x00E9t\x00E9", L"\x4E2D\x6587", L"-1",         L"1e308"};
    std::wstring text;
    const size_t length = OneIn(10) ? Below(OneIn(4) ? 300'000 : 70'000) : Below(40);
    while (text.size() < length) {
      if (OneIn(3)) {
        text += Any(kWords);
      } else {
        text += static_cast<wchar_t>(OneIn(8) ? Below(0x10000) : 32 + Below(95));
      }
      if (OneIn(40)) text += L'\0';
    }
    return text;
  }

 private:
  std::mt19937 m_engine;
};

template <class Number>
std::string BytesOf(Number number) {
  return {reinterpret_cast<const char*>(&number), sizeof number};
}

// A stream is a version, an extent, and then one typed value for each property, in a fixed order.
struct Item {
  VARTYPE type = VT_EMPTY;
  std::string payload;  // what follows the type
};

struct Form {
  std::string header;  // version and extent
  std::vector<Item> items;
  std::string tail;  // what a damaged form holds beyond its last value

  std::string Bytes() const {
    std::string bytes = header;
    for (const Item& item : items) bytes += BytesOf(item.type) + item.payload;
    return bytes + tail;
  }
};

constexpr size_t kHeaderSize = 12;
constexpr size_t kFontFixedSize = 11;  // version, character set, attributes, weight, size, length of the name

size_t SizeOfNumber(VARTYPE type) {
  switch (type) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    default:
      return 0;
  }
}

// Only what the control itself saves, so a surprise is the test's own fault.
Form Parse(const std::string& bytes) {
  const auto read = [&](size_t at, auto& value) {
    if (at + sizeof value > bytes.size()) throw std::runtime_error("the control saved a form that ends too soon");
    std::memcpy(&value, &bytes[at], sizeof value);
  };
  Form form{bytes.substr(0, kHeaderSize), {}, {}};
  for (size_t at = kHeaderSize; at < bytes.size();) {
    Item item;
    read(at, item.type);
    size_t size = SizeOfNumber(item.type);
    const size_t start = at + sizeof item.type;
    if (item.type == VT_BSTR) {
      uint32_t length = 0;
      read(start, length);
      size = sizeof length + length;
    } else if (item.type == VT_DISPATCH) {
      CLSID clsid{};
      read(start, clsid);
      size = sizeof(CLSID);
      if (clsid != CLSID_NULL) {
        uint8_t length = 0;
        read(start + sizeof(CLSID) + kFontFixedSize - 1, length);
        size += kFontFixedSize + length;
      }
    }
    item.payload = bytes.substr(start, size);
    form.items.push_back(item);
    at = start + size;
  }
  if (form.Bytes() != bytes) throw std::runtime_error("the control saved a form that ends too soon");
  return form;
}

std::string StringPayload(Random& random) {
  const std::wstring text = random.Text();
  const std::string data(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  switch (random.Below(8)) {
    case 0:  // no terminating null
      return BytesOf(static_cast<uint32_t>(data.size())) + data;
    case 1:  // a length beyond what follows
      return BytesOf(random.Number()) + data.substr(0, random.Below(data.size() + 1));
    case 2:  // an odd length
      return BytesOf(static_cast<uint32_t>(data.size() + 3)) + data + "\0\0\0"s;
    default:
      return BytesOf(static_cast<uint32_t>(data.size() + 2)) + data + "\0\0"s;
  }
}

std::string FontPayload(Random& random) {
  std::string font = BytesOf(CLSID_StdFont);
  if (random.OneIn(10)) return BytesOf(CLSID_NULL);
  if (random.OneIn(10)) {
    GUID other{random.Next(), 0, 0, {}};
    return BytesOf(random.OneIn(2) ? CLSID_StdPicture : other) + std::string(random.Below(30), 'x');
  }
  font += static_cast<char>(random.OneIn(4) ? random.Next() : 1);                     // version
  font += BytesOf(static_cast<uint16_t>(random.OneIn(2) ? random.Number() : 0));      // character set
  font += static_cast<char>(random.Next());                                           // attributes
  font += BytesOf(static_cast<uint16_t>(random.OneIn(2) ? random.Number() : 700));    // weight
  font += BytesOf(random.OneIn(3) ? random.Number() : static_cast<uint32_t>(90000));  // size in 1/10000 points
  std::string name = ToAnsi(random.Text());
  if (name.size() > 255 || random.OneIn(8)) name.resize(random.OneIn(2) ? 255 : random.Below(64), 'W');
  font += static_cast<char>(random.OneIn(8) ? random.Next() : name.size());
  return font + name;
}

Item MakeItem(Random& random, VARTYPE type) {
  Item item{type, {}};
  if (type == VT_BSTR) {
    item.payload = StringPayload(random);
  } else if (type == VT_DISPATCH) {
    item.payload = FontPayload(random);
  } else if (type == VT_R8 || type == VT_DATE) {
    item.payload = BytesOf(random.Real());
  } else if (type == VT_R4) {
    item.payload = BytesOf(static_cast<float>(random.Real()));
  } else if (type == VT_BOOL && random.OneIn(2)) {
    item.payload = BytesOf(static_cast<uint16_t>(random.OneIn(2) ? 0xFFFF : 0));
  } else {
    const uint64_t wide = (uint64_t{random.Number()} << 32) | random.Number();
    item.payload = BytesOf(wide).substr(0, SizeOfNumber(type));
  }
  return item;
}

VARTYPE AnyType(Random& random) {
  static const std::vector<VARTYPE> kTypes = {
      VT_EMPTY,    VT_NULL,    VT_I1,      VT_UI1,           VT_I2,           VT_UI2,   VT_BOOL,
      VT_I4,       VT_UI4,     VT_INT,     VT_UINT,          VT_R4,           VT_ERROR, VT_I8,
      VT_UI8,      VT_R8,      VT_CY,      VT_DATE,          VT_BSTR,         VT_BSTR,  VT_I4,
      VT_DISPATCH, VT_UNKNOWN, VT_VARIANT, VT_ARRAY | VT_I4, VT_BYREF | VT_I4};
  return random.OneIn(30) ? static_cast<VARTYPE>(random.Next()) : random.Any(kTypes);
}

void MutateForm(Random& random, Form& form) {
  for (size_t changes = 1 + random.Below(4); changes > 0; --changes) {
    const size_t at = random.Below(form.items.size());
    Item* item = form.items.empty() ? nullptr : &form.items[at];
    switch (random.Below(9)) {
      case 0:  // the same type, another value
        if (item) *item = MakeItem(random, item->type);
        break;
      case 1:  // a wrong type
        if (item) *item = MakeItem(random, AnyType(random));
        break;
      case 2:
        if (item) form.items.erase(form.items.begin() + at);
        break;
      case 3:
        form.items.insert(form.items.begin() + at, item ? *item : MakeItem(random, AnyType(random)));
        break;
      case 4:
        form.items.resize(random.Below(form.items.size() + 1));
        break;
      case 5:  // the version and the extent
        form.header =
            BytesOf(random.OneIn(2) ? 0x0900U : random.Number()) + BytesOf(random.Number()) + BytesOf(random.Number());
        break;
      case 6:
        form.tail += std::string(random.Below(64), static_cast<char>(random.Next()));
        break;
      default:  // numbers everywhere
        for (Item& each : form.items) {
          if (SizeOfNumber(each.type) && random.OneIn(3)) each = MakeItem(random, each.type);
        }
    }
  }
}

void MutateBytes(Random& random, std::string& bytes) {
  for (size_t changes = random.Below(4); changes > 0; --changes) {
    const size_t at = random.Below(bytes.size() + 1);
    switch (random.Below(6)) {
      case 0:
        if (at < bytes.size()) bytes[at] ^= static_cast<char>(1 << random.Below(8));
        break;
      case 1:
        if (at < bytes.size()) bytes[at] = static_cast<char>(random.Number());
        break;
      case 2:
        if (at + 4 <= bytes.size()) bytes.replace(at, 4, BytesOf(random.Number()));
        break;
      case 3:
        bytes.insert(at, RandomBytes(1 + random.Below(16), random.Next()));
        break;
      case 4:
        bytes.erase(at, random.Below(32));
        break;
      default:
        bytes.resize(at);
    }
  }
}

// A damaged form of one that the control wrote, or one made from nothing.
std::string MakeStream(Random& random, const std::vector<std::string>& written) {
  Form form;
  if (random.OneIn(6)) {
    form.header =
        BytesOf(random.OneIn(4) ? random.Number() : 0x0900U) + BytesOf(random.Number()) + BytesOf(random.Number());
    for (size_t count = random.Below(80); count > 0; --count) form.items.push_back(MakeItem(random, AnyType(random)));
  } else {
    form = Parse(random.Any(written));
    MutateForm(random, form);
  }
  std::string bytes = form.Bytes();
  if (random.OneIn(2)) MutateBytes(random, bytes);
  return bytes;
}

ComPtr<IStream> StreamOf(std::string_view bytes) {
  ComPtr<IStream> stream;
  ThrowIfFailed(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
  ThrowIfFailed(stream->Write(bytes.data(), bytes.size(), nullptr));
  ThrowIfFailed(stream->Seek({}, STREAM_SEEK_SET, nullptr));
  return stream;
}

std::string Contents(IStream& stream) {
  ULARGE_INTEGER size{};
  ThrowIfFailed(stream.Seek({}, STREAM_SEEK_CUR, &size));
  ThrowIfFailed(stream.Seek({}, STREAM_SEEK_SET, nullptr));
  std::string bytes(size.LowPart, '\0');
  ULONG read = 0;
  ThrowIfFailed(stream.Read(bytes.data(), bytes.size(), &read));
  return bytes;
}

// How a bag answers for one value.
enum class Answer { kConverted, kAsStored, kFailure, kUntouched };

// A bag that may hold anything, and may answer with a type that it was not asked for, as a careless one does.
class FuzzBag final : public IPropertyBag {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    *result = iid == IID_IUnknown || iid == IID_IPropertyBag ? this : nullptr;
    return *result ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }

  STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
    const auto found = values.find(name);
    if (found == values.end()) return E_INVALIDARG;
    const auto answer = answers.find(name);
    switch (answer == answers.end() ? Answer::kConverted : answer->second) {
      case Answer::kAsStored:
        VariantClear(value);
        return VariantCopy(value, &found->second);
      case Answer::kFailure:
        return E_FAIL;
      case Answer::kUntouched:
        return S_OK;
      default:
        return VariantChangeType(value, &found->second, 0, value->vt);
    }
  }
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
    values[name] = Variant::CopyOf(*value);
    return S_OK;
  }

  std::string Describe() const {
    std::string lines;
    for (const auto& [name, value] : values) {
      const auto answer = answers.find(name);
      const int how = answer == answers.end() ? 0 : static_cast<int>(answer->second);
      std::string text = value.vt == VT_DISPATCH ? Format("%p", static_cast<void*>(value.pdispVal)) : "?";
      if (const auto converted = ConvertTo(VT_BSTR, value)) text = AnsiTextOf(converted->bstrVal);
      if (text.size() > 200) text = Format("(%u characters) ", text.size()) + text.substr(0, 100);
      lines += Format("%s: type %u, answer %d: %s\n", ToAnsi(name).c_str(), value.vt, how, text.c_str());
    }
    return lines;
  }

  std::map<std::wstring, Variant> values;
  std::map<std::wstring, Answer> answers;
};

Variant TextValue(const std::wstring& text) { return Variant(Bstr(text)); }

Variant AnyValue(Random& random, const Variant& saved) {
  Variant value;
  switch (random.Below(12)) {
    case 0:
      value = Variant(static_cast<long>(random.Number()));
      break;
    case 1:
      value.vt = VT_R8;
      value.dblVal = random.Real();
      break;
    case 2:
      value = TextValue(random.Text());
      break;
    case 3:
      value = TextValue(std::to_wstring(static_cast<int32_t>(random.Number())));
      break;
    case 4:
      value.vt = random.OneIn(2) ? VT_NULL : VT_EMPTY;
      break;
    case 5:
      value.vt = VT_BSTR;  // a null string
      break;
    case 6:
      value.vt = random.OneIn(2) ? VT_DISPATCH : VT_UNKNOWN;  // a null object
      break;
    case 7: {
      FONTDESC description{sizeof description, const_cast<LPOLESTR>(L"Courier New"), {}, 400, 0, 0, 0, 0};
      description.cySize.int64 = static_cast<int64_t>(random.Number()) * (random.OneIn(2) ? 1 : 10000);
      description.sWeight = static_cast<SHORT>(random.Number());
      description.sCharset = static_cast<SHORT>(random.Number());
      value.vt = VT_DISPATCH;
      if (FAILED(OleCreateFontIndirect(&description, IID_IDispatch, reinterpret_cast<void**>(&value.pdispVal)))) {
        value.vt = VT_EMPTY;
      }
      break;
    }
    case 8: {  // an object that is no font
      PICTDESC picture{sizeof picture, PICTYPE_NONE, {}};
      value.vt = VT_DISPATCH;
      if (FAILED(OleCreatePictureIndirect(&picture, IID_IDispatch, TRUE, reinterpret_cast<void**>(&value.pdispVal)))) {
        value.vt = VT_EMPTY;
      }
      break;
    }
    case 9: {
      SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 1 + random.Below(4));
      value.vt = VT_ARRAY | VT_I4;
      value.parray = array;
      break;
    }
    case 10:
      value.vt = VT_ERROR;
      value.scode = static_cast<SCODE>(random.Number());
      break;
    default:
      value = saved;
  }
  return value;
}

void MutateBag(Random& random, FuzzBag& bag) {
  std::vector<std::wstring> names;
  for (const auto& [name, value] : bag.values) names.push_back(name);
  for (size_t changes = 1 + random.Below(6); changes > 0; --changes) {
    const std::wstring& name = random.Any(names);
    switch (random.Below(5)) {
      case 0:
        bag.values.erase(name);
        break;
      case 1:
        bag.answers[name] = static_cast<Answer>(random.Below(4));
        break;
      default:
        bag.values[name] = AnyValue(random, bag.values[name]);
        if (random.OneIn(2)) bag.answers[name] = Answer::kAsStored;
    }
  }
}

// For a bag that hands a host's log what went wrong.
class ErrorLog final : public IErrorLog {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
    *result = iid == IID_IUnknown || iid == IID_IErrorLog ? this : nullptr;
    return *result ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP AddError(LPCOLESTR, EXCEPINFO*) override { return S_OK; }
};

ComPtr<IStorage> StorageOf(Random& random, const std::string& contents) {
  ComPtr<ILockBytes> bytes;
  ThrowIfFailed(CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.Put()));
  ComPtr<IStorage> storage;
  const DWORD mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  ThrowIfFailed(StgCreateDocfileOnILockBytes(bytes.Get(), mode, 0, storage.Put()));
  if (random.OneIn(8)) {  // what is called Contents is no stream
    ComPtr<IStorage> inner;
    storage->CreateStorage(L"Contents", mode, 0, 0, inner.Put());
  } else if (!random.OneIn(10)) {
    ComPtr<IStream> stream;
    ThrowIfFailed(storage->CreateStream(L"Contents", mode, 0, 0, stream.Put()));
    ThrowIfFailed(stream->Write(contents.data(), contents.size(), nullptr));
  }
  if (random.OneIn(4)) {
    ComPtr<IStream> other;
    storage->CreateStream(L"\3ObjInfo", mode, 0, 0, other.Put());
  }
  return storage;
}

class Trial {
 public:
  Trial(unsigned seed, int round) : m_random(seed, round) {
    g_case = {seed, round, 0, "", ""};
    m_control = CreateControl();
    const int hosting = static_cast<int>(m_random.Below(4));
    m_hostsAtEnd = hosting == 0;
    m_isSited = hosting == 2;
    if (m_isSited) {
      m_site.isUserMode = m_random.OneIn(2);
      Check(Query<IOleObject>(m_control.Get())->SetClientSite(&m_site), "SetClientSite");
    }
    if (hosting == 3) m_host.emplace(m_control.Get());
    if (g_keepsEveryForm)
      std::printf("%s\n", std::array{"windowless, then in place", "windowless", "on a site", "in place"}[hosting]);
    m_written.push_back(Save());
    if (m_random.OneIn(3)) Check(As<IPersistStreamInit>()->InitNew(), "InitNew");
  }

  void Run() {
    for (int loads = 1 + static_cast<int>(m_random.Below(6)); g_case.load < loads && !HasFailed();) {
      ++g_case.load;
      g_caseStart = GetTickCount64();
      LoadOne();
      ++g_tally[g_case.kind + "s loaded" + (m_host ? " in place" : m_isSited ? " on a site" : "")];
      if (g_keepsEveryForm)
        std::printf("load %d: a %s, kept as %s\n", g_case.load, g_case.kind.c_str(), KeepForm().c_str());
      AfterLoad();
      g_caseStart = 0;
    }
    g_caseStart = GetTickCount64();
    if (m_hostsAtEnd && !HasFailed()) {
      ++g_tally["windows made after loads"];
      m_host.emplace(m_control.Get());
      AfterLoad();
    }
    m_host.reset();
    if (m_isSited) Query<IOleObject>(m_control.Get())->SetClientSite(nullptr);
    m_control.Reset();
    g_caseStart = 0;
    std::string().swap(g_case.input);  // so that the heap holds nothing of the round's
  }

  static bool HasFailed() { return testing::Test::HasFailure(); }

 private:
  template <class Interface>
  ComPtr<Interface> As() const {
    return Query<Interface>(m_control.Get());
  }

  void Check(HRESULT result, const char* what) {
    if (SUCCEEDED(result)) return;
    ADD_FAILURE() << what << " failed with " << std::hex << result;
    WriteFinding(Format("%s failed with %08lX", what, result).c_str());
  }

  std::string Save() {
    const ComPtr<IStream> stream = StreamOf("");
    Check(As<IPersistStreamInit>()->Save(stream.Get(), m_random.OneIn(2)), "saving to a stream");
    return Contents(*stream.Get());
  }

  void LoadOne() {
    g_largestAllocation = 0;
    switch (m_random.Below(4)) {
      case 0: {
        FuzzBag saved;
        Check(As<IPersistPropertyBag>()->Save(&saved, TRUE, TRUE), "saving to a bag");
        MutateBag(m_random, saved);
        g_case.kind = "bag";
        g_case.input = saved.Describe();
        ErrorLog log;
        Check(As<IPersistPropertyBag>()->Load(&saved, m_random.OneIn(2) ? &log : nullptr), "loading a bag");
        break;
      }
      case 1: {
        const std::string contents = MakeStream(m_random, m_written);
        g_case.kind = "storage";
        g_case.input = contents;
        const ComPtr<IStorage> storage = StorageOf(m_random, contents);
        // Any result will do; only the stream's load promises success.
        As<IPersistStorage>()->Load(storage.Get());
        As<IPersistStorage>()->SaveCompleted(nullptr);
        break;
      }
      default: {
        g_case.kind = "stream";
        g_case.input = MakeStream(m_random, m_written);
        const ComPtr<IStream> stream = StreamOf(g_case.input);
        // Through IPersistStream too, where the control has it.
        const ComPtr<IPersistStream> plain = As<IPersistStream>();
        const HRESULT result =
            plain && m_random.OneIn(2) ? plain->Load(stream.Get()) : As<IPersistStreamInit>()->Load(stream.Get());
        Check(result, "loading a stream");
      }
    }
  }

  // What a host does next with what it loaded: shows it, and saves it again.
  void AfterLoad() {
    if (m_host) {
      if (m_random.OneIn(3)) MoveWindow(m_host->ControlWindow(), 0, 0, m_random.Below(900), m_random.Below(700), TRUE);
      RedrawWindow(m_host->Form(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      DispatchWaitingMessages();
      // For a person to see what the form made of the control.
      if (g_keepsEveryForm) SaveScreenshot(Format("load-%u-%d-%d", g_case.seed, g_case.round, g_case.load));
    }
    if (m_random.OneIn(6)) UsePort();
    const std::string saved = Save();
    if (m_written.size() < 8) m_written.push_back(saved);
    if (g_largestAllocation > kMostBytesAtOnce) {
      ADD_FAILURE() << "a load asked for " << g_largestAllocation << " bytes at once";
      WriteFinding(Format("a load asked for %u bytes at once", g_largestAllocation.load()).c_str());
    }
  }

  // A host goes on to open the port, and the far end sends what it likes. The form's own settings hold, as do the
  // buffers' sizes, the terminal's and the capture's.
  void UsePort() {
    if (!m_cable) m_cable.emplace(m_random.OneIn(2) ? 9600 : 115200);
    if (m_random.OneIn(2)) Put("CommPort", m_cable->PortNumber());
    Put("PortOpen", true);
    if (g_keepsEveryForm) std::printf("the port opened\n");
    ++g_tally[AsLong(CallMember(*m_control.Get(), "PortOpen", DISPATCH_PROPERTYGET, {}).value) ? "ports opened"
                                                                                               : "ports refused"];
    m_cable->Send(RandomBytes(m_random.Below(3000), m_random.Next()));
    DispatchWaitingMessages();
    // Or the next form comes while the port is open, as when a host loads its properties again.
    if (m_random.OneIn(2)) Put("PortOpen", false);
  }

  void Put(const char* name, const Value& value) { CallMember(*m_control.Get(), name, DISPATCH_PROPERTYPUT, {value}); }

  std::optional<Cable> m_cable;
  Random m_random;
  AmbientSite m_site;
  ComPtr<IKelComm> m_control;
  std::optional<AxHost> m_host;
  bool m_hostsAtEnd = false;
  bool m_isSited = false;
  std::vector<std::string> m_written;  // forms that the control saved, to damage
};

void* LargestFirst(size_t size) {
  for (size_t largest = g_largestAllocation;
       size > largest && !g_largestAllocation.compare_exchange_weak(largest, size);) {
  }
  return malloc(size);
}

FakeDevice* g_device = nullptr;  // for every port of the run

size_t OwnBytes() { return HeapBytesInUse() - kWineLeakPerWait * g_device->pendingWaits; }

// What the heap keeps from each time that a round runs again, after a first time that may fill caches.
long GrowthInRepeats(unsigned seed, int round, int repeats) {
  Trial(seed, round).Run();
  const size_t before = OwnBytes();
  for (int repeat = 1; repeat < repeats && !Trial::HasFailed(); ++repeat) Trial(seed, round).Run();
  return static_cast<long>(OwnBytes() - before);
}

TEST(StoredForms, LoadWithoutHarm) {
  const unsigned seed = Setting("PORTWRIGHT_LOAD_FUZZ_SEED", 1);
  const int only = Setting("PORTWRIGHT_LOAD_FUZZ_ROUND", -1);
  const Deadline end(1000 * Setting("PORTWRIGHT_LOAD_FUZZ_SECONDS", 20));
  // The system keeps freed strings for reuse, a few of each length, which would look like a leak here.
  if (const auto noCache = reinterpret_cast<void(WINAPI*)()>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("oleaut32"), "SetOaNoCache")))) {
    noCache();
  }
  g_findings = SettingText("PORTWRIGHT_LOAD_FUZZ_FINDINGS", ProjectPath("build/fuzz").c_str());
  CreateDirectoryA(g_findings.c_str(), nullptr);
  SetUnhandledExceptionFilter(OnCrash);
  CloseHandle(CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr));
  const ImportHook watchAllocations("malloc", reinterpret_cast<void*>(&LargestFirst));
  // A form may name files to capture into or to open, which are to land nowhere that matters.
  const TempFolder folder;
  SetCurrentDirectoryA(folder.Path().c_str());
  FakeDevice device;
  g_device = &device;

  if (only >= 0) {
    g_keepsEveryForm = true;
    const int repeats = Setting("PORTWRIGHT_LOAD_FUZZ_REPEAT", 1);
    const long growth = GrowthInRepeats(seed, only, repeats);
    if (repeats > 1) std::printf("the heap grew by %ld bytes in %d repeats\n", growth, repeats - 1);
    EXPECT_LT(growth, kMostGrowth) << "memory stays taken";
    return;
  }
  int round = 0;
  size_t before = 0;
  // The largest growths of the heap in a round, and their rounds: few, so that the list itself does not grow.
  std::vector<std::pair<long, int>> growths;
  growths.reserve(kSuspects + 1);
  const int rounds = Setting("PORTWRIGHT_LOAD_FUZZ_ROUNDS", 0);
  for (; round <= kWarmUpRounds || (rounds ? round < rounds : !end.HasPassed()); ++round) {
    if (round == kWarmUpRounds) before = OwnBytes();
    const size_t start = round >= kWarmUpRounds ? OwnBytes() : 0;
    Trial(seed, round).Run();
    if (Trial::HasFailed()) return;
    if (round >= kWarmUpRounds) {
      growths.emplace_back(static_cast<long>(OwnBytes() - start), round);
      std::ranges::sort(growths, std::greater());
      if (growths.size() > kSuspects) growths.pop_back();
    }
  }
  const long growth = static_cast<long>(OwnBytes() - before);
  for (const auto& [what, count] : g_tally) std::printf("%7d %s\n", count, what.c_str());
  std::printf("%d rounds of seed %u; the heap grew by %ld bytes after the first %d\n", round, seed, growth,
              kWarmUpRounds);
  if (growth < kMostGrowth) return;
  // A cache that keeps the largest or the latest of something grows once; a leak grows each time.
  for (const auto& [bytes, which] : growths) {
    const long again = GrowthInRepeats(seed, which, kRepeats);
    std::printf("round %d grew by %ld bytes, and by %ld in %d repeats\n", which, bytes, again, kRepeats - 1);
    EXPECT_LT(again, kMostGrowth / 8) << "memory stays taken. Again: PORTWRIGHT_LOAD_FUZZ_SEED=" << seed
                                      << " PORTWRIGHT_LOAD_FUZZ_ROUND=" << which
                                      << " PORTWRIGHT_LOAD_FUZZ_REPEAT=" << kRepeats
                                      << " tests/rig/run build/load_fuzz.exe";
  }
}

}  // namespace
