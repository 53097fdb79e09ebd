#include "wire.h"

#include <unistd.h>

#include <algorithm>

bool Wire::Fill(int source) {
  std::string bytes(Capacity() - std::min(m_bytes.size(), Capacity() - 1), '\0');
  const ssize_t count = read(source, bytes.data(), bytes.size());
  if (count <= 0) return count < 0 && errno == EAGAIN;
  if (m_dead) return true;
  bytes.resize(count);
  for (char& byte : bytes) {
    if (m_noise && m_random() % m_noise == 0) byte = static_cast<char>(byte ^ (1 + m_random() % 255));
  }
  if (m_bytes.empty()) m_start = Clock::now();
  m_bytes += bytes;
  return true;
}

void Wire::Drain(int sink) {
  const auto now = Clock::now();
  // Time that was spent waiting for the sink is not made up for by a burst.
  if (m_blocked) m_start = now - m_byteTime;
  const size_t due =
      m_byteTime.count() ? std::min<size_t>((now - m_start) / m_byteTime, m_bytes.size()) : m_bytes.size();
  if (due == 0) return;
  ssize_t count = sink < 0 ? static_cast<ssize_t>(due) : write(sink, m_bytes.data(), due);
  if (count < 0) count = errno == EAGAIN ? 0 : static_cast<ssize_t>(due);
  m_blocked = static_cast<size_t>(count) < due;
  m_bytes.erase(0, count);
  m_start += m_byteTime * count;
}

std::optional<Wire::Clock::time_point> Wire::NextDue() const {
  if (m_bytes.empty() || m_blocked) return {};
  // Like a UART with a FIFO: about a millisecond's worth at a time, and the last byte without delay.
  const Clock::duration batch = std::max<Clock::duration>(m_byteTime, std::chrono::milliseconds(1));
  return m_start + std::min<Clock::duration>(batch, m_byteTime * m_bytes.size());
}
