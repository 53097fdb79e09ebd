// The least that an answer costs here: a program that reads one byte and writes one back at once, with nothing else to
// do. What the library takes beyond this is its own.
#include <gtest/gtest.h>

#include <thread>

#include "measuring.h"
#include "platform/format.h"
#include "rig/cable.h"

namespace {

constexpr int kBaudRate = 921'600;
constexpr int kAnswers = 2000;

// A Linux program at the far end that sends a byte and waits for one back, again and again.
void RunCaller(Cable& cable) {
  cable.RunPeer(
      Format("exec python3 -c 'import os\nfor _ in range(%d): os.write(1, b\"?\"); os.read(0, 1)'", kAnswers));
}

// The port as the library opens it, with the time-outs of a transfer: a read ends with its last byte.
class Port {
 public:
  explicit Port(const Cable& cable)
      : m_port(CreateFileA(Format("\\\\.\\%s", cable.PortName()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr)) {
    COMMTIMEOUTS timeouts{0, 0, 250, 0, 0};
    SetCommTimeouts(m_port, &timeouts);
    // One event for each direction, as the library keeps them.
    m_read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_write.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  ~Port() {
    CloseHandle(m_port);
    CloseHandle(m_read.hEvent);
    CloseHandle(m_write.hEvent);
  }

  bool Read(char& byte) { return Complete(ReadFile(m_port, &byte, 1, nullptr, &m_read), m_read); }
  bool Write(const char& byte) { return Complete(WriteFile(m_port, &byte, 1, nullptr, &m_write), m_write); }

 private:
  bool Complete(BOOL started, OVERLAPPED& overlapped) const {
    DWORD count = 0;
    return (started || GetLastError() == ERROR_IO_PENDING) && GetOverlappedResult(m_port, &overlapped, &count, TRUE) &&
           count == 1;
  }

  HANDLE m_port;
  OVERLAPPED m_read{};
  OVERLAPPED m_write{};
};

void PrintTurnaround(const char* what, Cable& cable) {
  EXPECT_EQ(cable.WaitForPeer(), 0);
  const Cable::Turnaround turnaround = cable.GetTurnaround(Cable::kNear);
  EXPECT_GE(turnaround.count, kAnswers - 1);
  PrintRow(what, Format("%d us", turnaround.medianMicroseconds));
}

TEST(Answer, ShortestTurnaround) {
  {
    Cable cable(kBaudRate);
    cable.RunPeer("exec cat", Cable::Line::kSocket, Cable::kNear);
    RunCaller(cable);
    PrintTurnaround("An answer by a Linux program", cable);
  }
  {
    Cable cable(kBaudRate);
    Port port(cable);
    RunCaller(cable);
    char byte = 0;
    for (int answer = 0; answer < kAnswers && port.Read(byte); ++answer) EXPECT_TRUE(port.Write(byte));
    PrintTurnaround("An answer by a Windows program, overlapped", cable);
  }
  {
    // As the library's writer does.
    Cable cable(kBaudRate);
    Port port(cable);
    const HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const char answer = '!';
    std::thread writer([&] {
      for (int count = 0; count < kAnswers && WaitForSingleObject(ready, 1000) == WAIT_OBJECT_0; ++count) {
        EXPECT_TRUE(port.Write(answer));
      }
    });
    RunCaller(cable);
    char byte = 0;
    for (int count = 0; count < kAnswers && port.Read(byte); ++count) SetEvent(ready);
    writer.join();
    CloseHandle(ready);
    PrintTurnaround("  the same, written by another thread", cable);
  }
}

}  // namespace
