#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

// How long an end takes to answer: from the last byte that the cable handed to it to the first that it sends after.
// What an end sends without having been given anything since is part of its last answer, not a new one.
class Turnarounds {
 public:
  using Clock = std::chrono::steady_clock;

  void OnDelivered() {
    m_delivered = Clock::now();
    m_isAnswerDue = true;
  }

  void OnSent() {
    if (!m_isAnswerDue) return;
    m_isAnswerDue = false;
    m_microseconds.push_back(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_delivered).count());
  }

  // "COUNT MEDIAN", in microseconds.
  std::string Report() const {
    std::vector<long long> sorted = m_microseconds;
    std::sort(sorted.begin(), sorted.end());
    const long long median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    return std::to_string(sorted.size()) + ' ' + std::to_string(median);
  }

 private:
  Clock::time_point m_delivered;
  bool m_isAnswerDue = false;
  std::vector<long long> m_microseconds;
};
