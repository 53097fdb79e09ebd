// Loading and saving by the property map.
#include <algorithm>

#include "com/dispatch.h"
#include "com/ole_control.h"
#include "com/variant_stream.h"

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
    const ComPtr self(&OwnDispatch());
    if (ReadRaw<DWORD>(*stream) > kStreamVersion) throw ComError(E_FAIL);
    m_extent = ReadRaw<SIZEL>(*stream);
    for (const PropertyMapEntry& entry : Class().propertyMap) {
      if (!entry.name) continue;
      Variant value = ReadVariant(*stream);
      TranslateStreamValue(entry.property, value);
      if (FAILED(PutProperty(*self, entry.property, value))) throw ComError(E_FAIL);
    }
    m_isDirty = false;
  });
}

STDMETHODIMP OleControl::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  return ComBoundary([&] {
    const ComPtr self(&OwnDispatch());
    WriteRaw(*stream, kStreamVersion);
    WriteRaw(*stream, m_extent);
    for (const PropertyMapEntry& entry : Class().propertyMap) {
      if (!entry.name) continue;
      Variant value = ValueOf(*self, entry.property);
      TranslateStreamValue(entry.property, value);
      WriteVariant(*stream, value);
    }
    if (clearDirty) m_isDirty = false;
  });
}

STDMETHODIMP OleControl::GetSizeMax(ULARGE_INTEGER* result) {
  return ReturnThrough(result, [&] {
    ComPtr<IStream> trial;
    ThrowIfFailed(CreateStreamOnHGlobal(nullptr, TRUE, trial.Put()));
    ThrowIfFailed(Save(trial.Get(), FALSE));
    ULARGE_INTEGER size{};
    ThrowIfFailed(trial->Seek({}, STREAM_SEEK_CUR, &size));
    return size;
  });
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
    const ComPtr self(&OwnDispatch());
    ReadExtent(*bag, kWidthName, log, m_extent.cx);
    ReadExtent(*bag, kHeightName, log, m_extent.cy);
    for (const PropertyMapEntry& entry : Class().propertyMap) {
      Variant current;
      if (!entry.name || FAILED(GetProperty(*self, entry.property, current))) continue;
      Variant value = OfSameType(current);
      if (SUCCEEDED(bag->Read(entry.name, &value, log))) PutProperty(*self, entry.property, value);
    }
    m_isDirty = false;
  });
}

STDMETHODIMP OleControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL /*saveAll*/) {
  if (!bag) return E_POINTER;
  return ComBoundary([&] {
    const ComPtr self(&OwnDispatch());
    const auto write = [&](const wchar_t* name, Variant value) { ThrowIfFailed(bag->Write(name, &value)); };
    write(kWidthName, Unsigned(m_extent.cx));
    write(kHeightName, Unsigned(m_extent.cy));
    for (const PropertyMapEntry& entry : Class().propertyMap) {
      if (entry.name) write(entry.name, ValueOf(*self, entry.property));
    }
    if (clearDirty) m_isDirty = false;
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
