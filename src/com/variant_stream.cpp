#include "com/variant_stream.h"

#include <olectl.h>

#include <algorithm>

#include "com/boundary.h"
#include "com/com_ptr.h"

namespace {

ULONG SizeOfNumber(VARTYPE type) {
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      return 0;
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
      throw ComError(E_FAIL);
  }
}

// In pieces, so that a corrupt count costs no more memory than the stream really holds.
Bstr ReadString(IStream& stream) {
  constexpr ULONG kPiece = 4096;
  const auto size = ReadRaw<ULONG>(stream);
  if (size == 0) return {};
  if (size % sizeof(OLECHAR) != 0) throw ComError(E_FAIL);
  std::wstring text;
  for (ULONG left = size / sizeof(OLECHAR); left > 0;) {
    const ULONG count = std::min(left, kPiece);
    text.resize(text.size() + count);
    ReadExactly(stream, text.data() + text.size() - count, count * sizeof(OLECHAR));
    left -= count;
  }
  text.pop_back();
  return Bstr(text);
}

void WriteString(IStream& stream, BSTR text) {
  const ULONG size = text ? (SysStringLen(text) + 1) * sizeof(OLECHAR) : 0;
  WriteRaw(stream, size);
  WriteExactly(stream, text, size);
}

// Only a font is made: a stream must not choose which code runs.
IDispatch* ReadFont(IStream& stream) {
  const auto clsid = ReadRaw<CLSID>(stream);
  if (clsid == CLSID_NULL) return nullptr;
  if (clsid != CLSID_StdFont) throw ComError(E_FAIL);
  ComPtr<IPersistStream> font;
  ThrowIfFailed(OleCreateFontIndirect(nullptr, IID_IPersistStream, font.PutVoid()));
  ThrowIfFailed(font->Load(&stream));
  return Query<IDispatch>(font.Get()).Detach();
}

void WriteObject(IStream& stream, IDispatch* object) {
  if (!object) return WriteRaw(stream, CLSID_NULL);
  const auto persistent = Query<IPersistStream>(object);
  ThrowIfFailed(persistent ? OleSaveToStream(persistent.Get(), &stream) : E_NOINTERFACE);
}

}  // namespace

void ReadExactly(IStream& stream, void* data, ULONG size) {
  ULONG read = 0;
  if (size > 0) ThrowIfFailed(stream.Read(data, size, &read));
  if (read != size) throw ComError(E_FAIL);
}

void WriteExactly(IStream& stream, const void* data, ULONG size) {
  ULONG written = 0;
  if (size > 0) ThrowIfFailed(stream.Write(data, size, &written));
  if (written != size) throw ComError(STG_E_MEDIUMFULL);
}

Variant ReadVariant(IStream& stream) {
  const auto type = ReadRaw<VARTYPE>(stream);
  if (type == VT_BSTR) return Variant(ReadString(stream));
  Variant value;
  if (type == VT_DISPATCH) {
    value.pdispVal = ReadFont(stream);
  } else {
    ReadExactly(stream, &value.llVal, SizeOfNumber(type));
  }
  value.vt = type;
  return value;
}

void WriteVariant(IStream& stream, const VARIANT& value) {
  WriteRaw(stream, value.vt);
  if (value.vt == VT_BSTR) return WriteString(stream, value.bstrVal);
  if (value.vt == VT_DISPATCH) return WriteObject(stream, value.pdispVal);
  WriteExactly(stream, &value.llVal, SizeOfNumber(value.vt));
}
