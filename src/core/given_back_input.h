#pragma once

#include <string>
#include <string_view>

#include "platform/sync.h"

// Input that a transfer took from the driver and did not use. It comes before whatever the driver holds. For any
// thread.
class GivenBackInput {
 public:
  // It was read before what is here already.
  void Add(std::string_view data) {
    const ScopedLock lock(m_lock);
    m_bytes.insert(0, data);
  }

  std::string Take(size_t most = std::string::npos) {
    const ScopedLock lock(m_lock);
    std::string taken = m_bytes.substr(0, most);
    m_bytes.erase(0, most);
    return taken;
  }

  size_t GetCount() const {
    const ScopedLock lock(m_lock);
    return m_bytes.size();
  }

 private:
  mutable CriticalSection m_lock;
  std::string m_bytes;
};
