// COM's enumerators, which differ only in their elements.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "com/object.h"

template <class Interface, class Element>
class Enumerator final : public ComObject<Interface> {
 public:
  struct Sequence {
    size_t count;
    // Makes the element that the caller gets to own. It captures its source by value, so that later changes to the
    // list do not disturb the enumeration.
    std::function<Element(size_t index)> make;
    // Takes one back when a later one could not be made. Null where `make` cannot fail.
    void (*discard)(Element&) = nullptr;
  };

  explicit Enumerator(Sequence sequence, size_t position = 0) : m_sequence(std::move(sequence)), m_position(position) {}

  // With a reference for the caller.
  static Interface* Over(Sequence sequence) { return CreateObject<Enumerator>(std::move(sequence)).Detach(); }

  STDMETHODIMP Next(ULONG wanted, Element* elements, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (!elements || (wanted > 1 && !fetched)) return E_POINTER;
    const size_t count = std::min<size_t>(wanted, Remaining());
    size_t made = 0;
    const HRESULT status = ComBoundary([&] {
      for (; made < count; ++made) elements[made] = m_sequence.make(m_position + made);
    });
    if (FAILED(status)) {
      if (m_sequence.discard) std::for_each_n(elements, made, m_sequence.discard);
      return status;
    }
    if (fetched) *fetched = count;
    return Skip(wanted);
  }

  STDMETHODIMP Skip(ULONG wanted) override {
    const size_t count = std::min<size_t>(wanted, Remaining());
    m_position += count;
    return count == wanted ? S_OK : S_FALSE;
  }

  STDMETHODIMP Reset() override {
    m_position = 0;
    return S_OK;
  }

  STDMETHODIMP Clone(Interface** result) override {
    return ReturnThrough(result, [&] { return CreateObject<Enumerator>(m_sequence, m_position).Detach(); });
  }

 private:
  void* FindInterface(REFIID iid) override { return FindAmong<Interface>(this, iid); }
  size_t Remaining() const { return m_sequence.count - m_position; }

  const Sequence m_sequence;
  size_t m_position;
};

// A collection's _NewEnum: an IEnumVARIANT of strings, which keeps the collection alive.
HRESULT EnumerateStrings(const std::vector<std::string>& strings, IUnknown* collection, IUnknown** result);
