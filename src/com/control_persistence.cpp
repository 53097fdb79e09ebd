// Loading and saving by the property map.
#include <algorithm>

#include "com/dispatch.h"
#include "com/ole_control.h"
#include "com/variant_stream.h"
#include "platform/scope.h"

namespace {

constexpr DWORD kStreamVersion = 0x0900;
constexpr wchar_t kContentsStream[] = L"Contents";
constexpr wchar_t kWidthName[] = L"_cx";
constexpr wchar_t kHeightName[] = L"_cy";

Variant Unsigned(LONG number) {
  Variant value(number);
  value.vt = VT_UI4;
  return value;
}

void ReadExtent(IPropertyBag& bag, const wchar_t* name, IErrorLog* log, LONG& extent) {
  Variant value = Unsigned(0);
  if (SUCCEEDED(bag.Read(name, &value, log))) extent = AsLong(value).value_or(extent);
}

// An empty value of the type that a bag is asked for, since one that holds text cannot know what to make of it.
Variant OfSameType(const VARIANT& current) {
  Variant value;
  value.vt = current.vt;
  return value;
}

Variant ValueOf(IDispatch& object, DISPID property) {
  Variant value;
  ThrowIfFailed(GetProperty(object, property, value));
  return value;
}

}  // namespace

STDMETHODIMP OleControl::GetClassID(CLSID* result) {
  return ReturnThrough(result, [&] { return Class().clsid; });
}

STDMETHODIMP OleControl::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  return ComBoundary([&] {
    const ComPtr keepAlive(this);
    if (ReadRaw<DWORD>(*stream) > kStreamVersion) throw ComError(E_FAIL);
    m_extent = ReadRaw<SIZEL>(*stream);
    for (const PropertyMapEntry& entry : Class().propertyMap) {
      if (entry.name) PutFromStream(entry.property, ReadVariant(*stream));
    }
    MarkClean();
  });
}

STDMETHODIMP OleControl::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  return ComBoundary([&] {
    const ComPtr keepAlive(this);
    WriteRaw(*stream, kStreamVersion);
    WriteRaw(*stream, m_extent);
    for (const PropertyMapEntry& entry : Class().propertyMap) {
      if (entry.name) WriteVariant(*stream, GetForStream(entry.property));
    }
    if (clearDirty) MarkClean();
  });
}

Variant OleControl::GetForStream(DISPID property) { return ValueOf(OwnDispatch(), property); }

void OleControl::PutFromStream(DISPID property, const Variant& value) {
  if (FAILED(PutProperty(OwnDispatch(), property, value))) throw ComError(E_FAIL);
}

HRESULT OleControl::PutFromBag(DISPID property, const Variant& value) {
  return PutProperty(OwnDispatch(), property, value);
}

std::string OleControl::StreamForm() {
  ComPtr<IStream> stream;
  ThrowIfFailed(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()));
  ThrowIfFailed(Save(stream.Get(), FALSE));
  ULARGE_INTEGER size{};
  ThrowIfFailed(stream->Seek({}, STREAM_SEEK_CUR, &size));
  ThrowIfFailed(stream->Seek({}, STREAM_SEEK_SET, nullptr));
  std::string bytes(size.LowPart, '\0');
  ReadExactly(*stream, bytes.data(), bytes.size());
  return bytes;
}

void OleControl::MarkClean() noexcept {
  m_cleanState = WithoutThrowing([&] { return StreamForm(); });
}

STDMETHODIMP OleControl::InitNew() {
  MarkClean();
  return S_OK;
}

STDMETHODIMP OleControl::IsDirty() {
  return ResultOr(S_OK, [&] { return StreamForm() == m_cleanState ? S_FALSE : S_OK; });
}

STDMETHODIMP OleControl::GetSizeMax(ULARGE_INTEGER* result) {
  return ReturnThrough(result, [&] { return ULARGE_INTEGER{.QuadPart = StreamForm().size()}; });
}

STDMETHODIMP OleControl::Load(IStorage* storage) {
  if (!storage) return E_POINTER;
  ComPtr<IStream> stream;
  const HRESULT status = storage->OpenStream(kContentsStream, nullptr, STGM_SHARE_EXCLUSIVE, 0, stream.Put());
  return FAILED(status) ? status : Load(stream.Get());
}

STDMETHODIMP OleControl::Save(IStorage* storage, BOOL isSameAsLoad) {
  if (!storage) return E_POINTER;
  constexpr DWORD kMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  ComPtr<IStream> stream;
  const HRESULT status = storage->CreateStream(kContentsStream, kMode, 0, 0, stream.Put());
  return FAILED(status) ? status : Save(stream.Get(), isSameAsLoad);
}

STDMETHODIMP OleControl::SaveCompleted(IStorage* /*storage*/) {
  if (const auto sinks = m_objectSinks) sinks->SendOnSave();
  return S_OK;
}

// A bag is edited by hand and outlives versions, so a value that is missing or refused does not spoil the others.
STDMETHODIMP OleControl::Load(IPropertyBag* bag, IErrorLog* log) {
  if (!bag) return E_POINTER;
  return ComBoundary([&] {
    const ComPtr keepAlive(this);
    ReadExtent(*bag, kWidthName, log, m_extent.cx);
    ReadExtent(*bag, kHeightName, log, m_extent.cy);
    for (const PropertyMapEntry& entry : Class().propertyMap) {
      Variant current;
      if (!entry.name || FAILED(GetProperty(OwnDispatch(), entry.property, current))) continue;
      Variant value = OfSameType(current);
      if (SUCCEEDED(bag->Read(entry.name, &value, log))) PutFromBag(entry.property, value);
    }
    MarkClean();
  });
}

STDMETHODIMP OleControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL /*saveAll*/) {
  if (!bag) return E_POINTER;
  return ComBoundary([&] {
    const ComPtr keepAlive(this);
    const auto write = [&](const wchar_t* name, Variant value) { ThrowIfFailed(bag->Write(name, &value)); };
    write(kWidthName, Unsigned(m_extent.cx));
    write(kHeightName, Unsigned(m_extent.cy));
    for (const PropertyMapEntry& entry : Class().propertyMap) {
      if (entry.name) write(entry.name, ValueOf(OwnDispatch(), entry.property));
    }
    if (clearDirty) MarkClean();
  });
}

STDMETHODIMP OleControl::GetPages(CAUUID* result) {
  return ReturnThrough(result, [&] {
    std::vector<CLSID> pages;
    for (const PropertyMapEntry& entry : Class().propertyMap) {
      if (entry.page && std::ranges::count(pages, *entry.page) == 0) pages.push_back(*entry.page);
    }
    auto* copy = static_cast<CLSID*>(CoTaskMemAlloc(pages.size() * sizeof(CLSID)));
    if (!copy) throw std::bad_alloc();
    std::ranges::copy(pages, copy);
    return CAUUID{pages.size(), copy};
  });
}
