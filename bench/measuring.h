// Each measurement is a test that prints rows of the table. A test fails when the work was not done right; a figure
// that misses its aim is only shown.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

inline void PrintRow(const std::string& measurement, const std::string& figure, const std::string& aim = "") {
  std::printf("| %-58s | %-26s | %-22s |\n", measurement.c_str(), figure.c_str(), aim.c_str());
}

class Stopwatch {
 public:
  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count(); }

 private:
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// A byte is ten bits on the line.
inline double ShareOfLine(size_t bytes, double seconds, int baudRate) { return bytes * 10.0 / baudRate / seconds; }
