#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "control/tapi/tapi_api.h"

// One of TAPI's variable-size structures. Its offsets come from a service provider, so none leads out of the block.
template <class Head>
class TapiBlock {
 public:
  // `fill` takes a Head* and is called again, with more room, for as long as TAPI asks for it.
  template <class Fill>
  explicit TapiBlock(Fill fill, DWORD size = sizeof(Head)) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      m_bytes.assign(size, '\0');
      Head* head = reinterpret_cast<Head*>(m_bytes.data());
      head->dwTotalSize = size;
      m_result = fill(head);
      const bool isAnswer = m_result == 0 || m_result == kTooSmall;
      if (!isAnswer || head->dwNeededSize <= size) return;
      size = head->dwNeededSize;
    }
    m_result = kTooSmall;
  }

  explicit operator bool() const { return m_result == 0; }
  LONG Result() const { return m_result; }
  const Head* operator->() const { return reinterpret_cast<const Head*>(m_bytes.data()); }

  // Empty unless all of them lie in the block.
  std::string_view Bytes(DWORD offset, DWORD size) const {
    if (offset > m_bytes.size() || size > m_bytes.size() - offset) return {};
    return {m_bytes.data() + offset, size};
  }

  std::string Text(DWORD offset, DWORD size, size_t longest = std::string::npos) const {
    const std::string_view bytes = Bytes(offset, size);
    return std::string(bytes.substr(0, std::min(bytes.find('\0'), longest)));
  }

  // As many of them as lie in the block.
  template <class Entry>
  std::vector<Entry> Entries(DWORD offset, DWORD count) const {
    std::vector<Entry> entries;
    for (; entries.size() < count; offset += sizeof(Entry)) {
      const std::string_view bytes = Bytes(offset, sizeof(Entry));
      if (bytes.empty()) break;
      std::memcpy(&entries.emplace_back(), bytes.data(), bytes.size());
    }
    return entries;
  }

 private:
  static constexpr int kAttempts = 4;  // what is asked for can grow between two calls
  static constexpr auto kTooSmall = static_cast<LONG>(LINEERR_STRUCTURETOOSMALL);

  std::vector<char> m_bytes;
  LONG m_result = 0;
};
