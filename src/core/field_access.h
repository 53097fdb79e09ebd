// For the exports that only read or store one field of the record.
#pragma once

#include <atomic>

#include "core/comm_record.h"

template <class Value>
Value Loaded(const Value& field) {
  return field;
}

template <class Value>
Value Loaded(const std::atomic<Value>& field) {
  return field;
}

template <class Group, class Field>
auto ReadField(HWND window, Group tagCOMCTL::*group, Field Group::*field) noexcept {
  return WithRecord(window, [&](tagCOMCTL& comm) { return Loaded(comm.*group.*field); });
}

template <class Group, class Field, class Value>
void StoreField(HWND window, Group tagCOMCTL::*group, Field Group::*field, Value value) noexcept {
  WithRecord(window, [&](tagCOMCTL& comm) { comm.*group.*field = value; });
}
