// The corners of the class library that the control's own classes do not reach.
#include <olectl.h>

#include "com/automation_types.h"
#include "com/class_object.h"
#include "com/connection_point.h"
#include "com/enumerator.h"
#include "com/registrar.h"
#include "com/variant_stream.h"

namespace {

using namespace testing;
using namespace std::literals;

// TearDown runs after the test body has returned and its local pointers are gone, so a server that
// is still locked then means that the test left something behind.
class Objects : public Test {
  void TearDown() override { EXPECT_FALSE(IsServerLocked()); }
};

// The least object that has a connection point: the point gets its owner and the IID of the sinks
// it takes, and Change calls the sinks through it.
class Source final : public ComObject<ConnectionPointContainer> {
 public:
  void Change(DISPID property) {
    // The cast holds only while the point keeps each sink as the very interface whose IID it was
    // given below.
    point.ForEachSink([&](IUnknown* sink) { static_cast<IPropertyNotifySink*>(sink)->OnChanged(property); });
  }

  ConnectionPoint point{*this, [] { return IID_IPropertyNotifySink; }};

 private:
  void* FindInterface(REFIID iid) override { return FindAmong<IConnectionPointContainer>(this, iid); }
};

class Sink final : public ComObject<IPropertyNotifySink> {
 public:
  explicit Sink(std::function<void()> action) : m_action(std::move(action)) {}

  STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
  STDMETHODIMP OnChanged(DISPID) override { return ComBoundary(m_action); }

 private:
  void* FindInterface(REFIID iid) override { return FindAmong<IPropertyNotifySink>(this, iid); }

  std::function<void()> m_action;
};

// The pointer to the new sink dies with the statement, so from then on only the connection keeps
// the sink alive.
DWORD Connect(Source& source, std::function<void()> action) {
  DWORD cookie = 0;
  EXPECT_EQ(source.point.Advise(CreateObject<Sink>(std::move(action)).Get(), &cookie), S_OK);
  return cookie;
}

// The first Change calls a and c: b is disconnected before its turn, and d, connected during the
// round, waits for the next. The second calls c and d, which makes "accd".
TEST_F(Objects, SinksMayChangeTheConnectionsWhileTheyAreCalled) {
  const auto source = CreateObject<Source>();
  std::string calls;
  DWORD first = 0;
  DWORD second = 0;
  // The action reads both cookies through references when it runs, by which time they are set. It
  // still uses its captures after giving up its own connection, so the sink must outlive its call.
  first = Connect(*source, [&] {
    source->point.Unadvise(first);
    source->point.Unadvise(second);
    Connect(*source, [&] { calls += 'd'; });
    calls += 'a';
  });
  second = Connect(*source, [&] { calls += 'b'; });
  Connect(*source, [&] { calls += 'c'; });

  source->Change(1);
  source->Change(1);
  EXPECT_EQ(calls, "accd");
  EXPECT_EQ(source->point.Unadvise(first), CONNECT_E_NOCONNECTION);
}

// The first sink drops the last outside reference to the source in the middle of the round. The
// second must still be called, and both must be freed afterwards.
TEST_F(Objects, SinkMayReleaseTheLastReference) {
  auto source = CreateObject<Source>();
  const auto witness = std::make_shared<int>();
  Connect(*source, [&] { source.Reset(); });
  Connect(*source, [witness] { ++*witness; });
  source.Get()->Change(1);
  EXPECT_EQ(*witness, 1);
  // The second sink held a copy of the pointer, so a count of one proves that the sink is
  // destroyed.
  EXPECT_EQ(witness.use_count(), 1);
}

TEST_F(Objects, ConnectionsAreCheckedAndListed) {
  const auto source = CreateObject<Source>();
  // Starts at a value other than zero, to show that a refused Advise clears it. The source is
  // refused because it offers no IPropertyNotifySink.
  DWORD cookie = 1;
  EXPECT_EQ(source->point.Advise(source.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0U);
  cookie = Connect(*source, [] {});

  ComPtr<IEnumConnectionPoints> points;
  ComPtr<IConnectionPoint> point;
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(source->EnumConnectionPoints(points.Put()), S_OK);
  ASSERT_EQ(points->Next(1, point.Put(), nullptr), S_OK);
  ASSERT_EQ(point->EnumConnections(connections.Put()), S_OK);
  // The enumerator was made before this, so it must still list the connection, with a sink that is
  // still valid.
  point->Unadvise(cookie);
  CONNECTDATA found[2]{};
  ULONG count = 0;
  // Two are asked for and one is there, hence S_FALSE with a count of 1.
  EXPECT_EQ(connections->Next(2, found, &count), S_FALSE);
  ASSERT_EQ(count, 1U);
  EXPECT_EQ(found[0].dwCookie, cookie);
  // Next hands its caller a reference to each sink, which the caller must release.
  found[0].pUnk->Release();
  EXPECT_EQ(source->FindConnectionPoint(IID_IDispatch, point.Put()), CONNECT_E_NOCONNECTION);
}

TEST_F(Objects, EnumeratorsSkipCloneAndReset) {
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(EnumerateStrings({"a", "b", "c"}, nullptr, unknown.Put()), S_OK);
  const auto strings = Query<IEnumVARIANT>(unknown.Get());
  // Gives the next string, or "end" when the enumerator has no more.
  const auto next = [](const ComPtr<IEnumVARIANT>& enumerator) {
    Variant text;
    return enumerator->Next(1, text.Put(), nullptr) == S_OK ? AnsiTextOf(text.bstrVal) : "end";
  };
  EXPECT_EQ(strings->Skip(1), S_OK);
  ComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(strings->Clone(clone.Put()), S_OK);
  // One string is already behind, so adding this count in 32 bits would wrap to position 0 and "a"
  // would come next instead of the end. The clone keeps its own position, at "b".
  EXPECT_EQ(strings->Skip(ULONG_MAX), S_FALSE);
  EXPECT_EQ(next(strings), "end");
  EXPECT_EQ(next(clone), "b");
  strings->Reset();
  EXPECT_EQ(next(strings), "a");
}

// Fails in either of two ways: E_OUTOFMEMORY is thrown as std::bad_alloc, and another code is
// returned as it is.
template <HRESULT kResult>
class Unmakeable final : public ComObject<IUnknown> {
  HRESULT FinalConstruct() override { return kResult == E_OUTOFMEMORY ? throw std::bad_alloc() : kResult; }
  void* FindInterface(REFIID) override { return nullptr; }
};

// The caller of the class factory must see the same kind of failure whether construction returned
// it or threw it, and must get no object.
TEST_F(Objects, FailedConstructionIsReportedAndLeavesNothing) {
  for (const auto& [create, expected] : {std::pair(&NewObject<Unmakeable<E_ABORT>>, E_ABORT),
                                         std::pair(&NewObject<Unmakeable<E_OUTOFMEMORY>>, E_OUTOFMEMORY)}) {
    const ObjectMapEntry objectMap[] = {{CLSID_NULL, 0, create}};
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(GetClassObject(objectMap, CLSID_NULL, IID_IClassFactory, factory.PutVoid()), S_OK);
    ComPtr<IUnknown> object;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid()), expected);
    EXPECT_FALSE(object);
  }
}

TEST(VariantStream, StringsKeepTheirZerosTheirLengthAndTheirNullness) {
  // The sv suffix counts all three characters of the third string, where a plain pointer would end
  // at the zero.
  for (const Bstr& text : {Bstr(), Bstr(L""), Bstr(L"a\0b"sv), Bstr(std::wstring(10'000, L'\x20AC'))}) {
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    WriteVariant(*stream, Variant(text));
    // Writing left the stream at its end, so it must go back before reading.
    stream->Seek({}, STREAM_SEEK_SET, nullptr);
    const Variant read = ReadVariant(*stream);
    // Comparing only the text could let a null string come back as an empty one.
    EXPECT_EQ(read.bstrVal == nullptr, text.Get() == nullptr);
    EXPECT_TRUE(WideTextOf(read.bstrVal) == text.Wide());
  }
}

// Passes no buffer, as only the success of the query counts.
bool HasKey(const char* name) { return RegQueryValueA(HKEY_CLASSES_ROOT, name, nullptr, nullptr) == ERROR_SUCCESS; }

// Some of these go wrong only after Sample has been read, such as the one with a closing brace too
// many, so no key may remain from the part before the mistake.
TEST(Registrar, BrokenScriptChangesNothing) {
  for (const char* script : {"", "HKLM { Sample }", "HKCR { Sample", "HKCR { Sample = s 'open }", "HKCR { Sample } }",
                             "HKCR { Sample = d '1' }", "HKCR { Sample { ForceRemove '' } }"}) {
    EXPECT_EQ(RunRegistrationScript(script, Registration::kRegister), DISP_E_EXCEPTION) << script;
    EXPECT_FALSE(HasKey("Sample")) << script;
  }
}

TEST(Registrar, OthersKeysGoOnlyWhereRemovalIsForced) {
  constexpr char kScript[] = "HKCR { NoRemove Kept { Own } Shared { Own } ForceRemove Forced { Own } Plain { Own } }";
  // RegSetValueA creates a key that is missing, so this also works when Shared and Forced are not
  // there.
  const auto addOthersKeys = [] {
    for (const char* key : {"Shared\\Other", "Forced\\Other"}) RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, "", 0);
  };
  addOthersKeys();
  ASSERT_EQ(RunRegistrationScript(kScript, Registration::kRegister), S_OK);
  EXPECT_TRUE(HasKey("Forced\\Own"));
  EXPECT_FALSE(HasKey("Forced\\Other"));

  // Registering has removed Forced\Other along with the old Forced key, so it has to be put back
  // for the removal to meet it.
  addOthersKeys();
  EXPECT_EQ(RunRegistrationScript(kScript, Registration::kUnregister), S_OK);
  // The second time the script's own keys are already gone, which must not count as a failure.
  EXPECT_EQ(RunRegistrationScript(kScript, Registration::kUnregister), S_OK);
  // Kept stays because of NoRemove, and Shared because it still holds another's key. Forced goes
  // with all that is in it, and Plain goes once its own subkey has gone.
  for (const char* key : {"Kept", "Shared\\Other"}) EXPECT_TRUE(HasKey(key)) << key;
  for (const char* key : {"Kept\\Own", "Shared\\Own", "Forced", "Plain"}) EXPECT_FALSE(HasKey(key)) << key;
}

}  // namespace
