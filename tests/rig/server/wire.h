#pragma once

#include <chrono>
#include <optional>
#include <random>
#include <string>

// One direction of a serial line. A byte comes out when its tenth bit would have.
class Wire {
 public:
  using Clock = std::chrono::steady_clock;

  // 0 is no delay at all.
  void SetBaudRate(int baudRate) { m_byteTime = std::chrono::nanoseconds(baudRate ? 10'000'000'000 / baudRate : 0); }
  // 0 is a clean line.
  void SetNoise(unsigned oneByteIn, unsigned seed) {
    m_noise = oneByteIn;
    m_random.seed(seed);
  }
  void SetDead(bool dead) { m_dead = dead; }

  // Takes bytes from a descriptor. False at its end.
  bool Fill(int source);
  // Hands the bytes that are due to a descriptor, or to nobody for -1.
  void Drain(int sink);

  bool IsEmpty() const { return m_bytes.empty(); }
  size_t Count() const { return m_bytes.size(); }
  bool HasRoom() const { return m_bytes.size() < Capacity(); }
  // The sink takes no more for now.
  bool IsBlocked() const { return m_blocked; }
  // When Drain has something to do.
  std::optional<Clock::time_point> NextDue() const;

 private:
  size_t Capacity() const { return m_byteTime.count() ? 4096 : 65536; }

  std::string m_bytes;
  Clock::time_point m_start;  // of the first byte's first bit
  std::chrono::nanoseconds m_byteTime{0};
  unsigned m_noise = 0;
  std::mt19937 m_random;
  bool m_dead = false;
  bool m_blocked = false;
};
