// The form of values in a persisted stream. Failures are thrown.
#pragma once

#include "com/automation_types.h"

// A stream that ends too soon gives E_FAIL.
void ReadExactly(IStream& stream, void* data, ULONG size);
void WriteExactly(IStream& stream, const void* data, ULONG size);

template <class Value>
Value ReadRaw(IStream& stream) {
  Value value{};
  ReadExactly(stream, &value, sizeof value);
  return value;
}

template <class Value>
void WriteRaw(IStream& stream, const Value& value) {
  WriteExactly(stream, &value, sizeof value);
}

// The 16-bit type, and then a number's own bytes; or a string's 32-bit count of bytes with the terminator (0 for a null
// string) and its UTF-16 text; or a font's CLSID and its own persisted form.
Variant ReadVariant(IStream& stream);
void WriteVariant(IStream& stream, const VARIANT& value);
