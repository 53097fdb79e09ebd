// The least that an answer costs here: a program that reads what it is sent and answers at once, with nothing else to
// do. What a transfer takes beyond this is the library's.
#include <gtest/gtest.h>

#include <thread>

#include "measuring.h"
#include "platform/format.h"
#include "rig/cable.h"

namespace {

constexpr int kBaudRate = 921'600;
constexpr int kAnswers = 2000;
// An XModem block with its checksum and its answer.
constexpr size_t kBlock = 132;

struct Exchange {
  const char* what;
  size_t asked;
  size_t answer;
};

constexpr Exchange kExchanges[] = {{"a block", kBlock, 1}, {"an answer", 1, kBlock}};

// A Linux program at the far end that sends, waits for the whole answer, and sends again.
void RunCaller(Cable& cable, const Exchange& exchange) {
  cable.RunPeer(
      Format("exec python3 -c 'import os\n"
             "for _ in range(%d):\n"
             " os.write(1, b\"?\" * %u); left = %u\n"
             " while left: left -= len(os.read(0, left))'",
             kAnswers, exchange.asked, exchange.answer));
}

// The port as the library opens it, with the time-outs of a transfer: a read ends with its last byte.
class Port {
 public:
  // Without overlapped I/O no thread could write while another waits to read, as the library's must.
  explicit Port(const Cable& cable, bool isOverlapped = true)
      : m_port(CreateFileA(Format("\\\\.\\%s", cable.PortName()).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, isOverlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr)) {
    COMMTIMEOUTS timeouts{0, 0, 250, 0, 0};
    SetCommTimeouts(m_port, &timeouts);
    // One event for each direction, as the library keeps them.
    m_read.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_write.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_behind.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  }
  ~Port() {
    CloseHandle(m_port);
    CloseHandle(m_read.hEvent);
    CloseHandle(m_write.hEvent);
    CloseHandle(m_behind.hEvent);
  }

  bool Read(std::string& data) {
    return Complete(ReadFile(m_port, data.data(), data.size(), nullptr, &m_read), m_read);
  }
  // The second read waits behind the first from the start.
  bool ReadQueued(std::string& first, std::string& second) {
    const bool isFirstStarted = ReadFile(m_port, first.data(), first.size(), nullptr, &m_read) || IsPending();
    const bool isSecondStarted = ReadFile(m_port, second.data(), second.size(), nullptr, &m_behind) || IsPending();
    return Complete(isFirstStarted, m_read) && Complete(isSecondStarted, m_behind);
  }
  bool Write(const std::string& data) {
    return Complete(WriteFile(m_port, data.data(), data.size(), nullptr, &m_write), m_write);
  }

 private:
  bool Complete(BOOL started, OVERLAPPED& overlapped) const {
    DWORD count = 0;
    return (started || GetLastError() == ERROR_IO_PENDING) && GetOverlappedResult(m_port, &overlapped, &count, TRUE) &&
           count > 0;
  }

  static bool IsPending() { return GetLastError() == ERROR_IO_PENDING; }

  HANDLE m_port;
  OVERLAPPED m_read{};
  OVERLAPPED m_write{};
  OVERLAPPED m_behind{};
};

void PrintTurnaround(const std::string& what, Cable& cable) {
  EXPECT_EQ(cable.WaitForPeer(), 0);
  const Cable::Turnaround turnaround = cable.GetTurnaround(Cable::kNear);
  EXPECT_GE(turnaround.count, kAnswers - 1);
  PrintRow(what, Format("%d us", turnaround.medianMicroseconds));
}

TEST(Answer, ShortestTurnaround) {
  for (const Exchange& exchange : kExchanges) {
    {
      Cable cable(kBaudRate);
      cable.RunPeer(Format("exec python3 -c 'import os\n"
                           "while True:\n"
                           " left = %u\n"
                           " while left: left -= len(os.read(0, left) or exit())\n"
                           " os.write(1, b\"!\" * %u)'",
                           exchange.asked, exchange.answer),
                    Cable::Line::kSocket, Cable::kNear);
      RunCaller(cable, exchange);
      PrintTurnaround(Format("The answer to %s by a Linux program", exchange.what), cable);
    }
    std::string asked(exchange.asked, '\0');
    const std::string answer(exchange.answer, '!');
    {
      Cable cable(kBaudRate);
      Port port(cable);
      RunCaller(cable, exchange);
      for (int count = 0; count < kAnswers && port.Read(asked); ++count) EXPECT_TRUE(port.Write(answer));
      PrintTurnaround(Format("The answer to %s by a Windows program", exchange.what), cable);
    }
    {
      Cable cable(kBaudRate);
      Port port(cable, false);
      RunCaller(cable, exchange);
      for (int count = 0; count < kAnswers && port.Read(asked); ++count) EXPECT_TRUE(port.Write(answer));
      PrintTurnaround("  the same, without overlapped I/O", cable);
    }
    {
      // As the library's writer does.
      Cable cable(kBaudRate);
      Port port(cable);
      const HANDLE ready = CreateEventA(nullptr, FALSE, FALSE, nullptr);
      std::thread writer([&] {
        for (int count = 0; count < kAnswers && WaitForSingleObject(ready, 1000) == WAIT_OBJECT_0; ++count) {
          EXPECT_TRUE(port.Write(answer));
        }
      });
      RunCaller(cable, exchange);
      for (int count = 0; count < kAnswers && port.Read(asked); ++count) SetEvent(ready);
      writer.join();
      CloseHandle(ready);
      PrintTurnaround("  the same, written by another thread", cable);
    }
  }
}

// A Kermit data packet and its acknowledgement. A receiver learns a packet's length from its second byte, so one that
// reads exactly what it waits for takes the first bytes before the rest. A line that hands on what it has once a
// millisecond brings such a packet all at once, and the second read starts when every byte is there.
TEST(Answer, KermitPacketReadInParts) {
  enum class Parts { kWhole, kOneAfterTheOther, kSecondWaitingBehind };
  constexpr Exchange kPacket{"a packet", 96, 6};
  constexpr size_t kFirstPart = 6;
  for (const Parts parts : {Parts::kWhole, Parts::kOneAfterTheOther, Parts::kSecondWaitingBehind}) {
    Cable cable(kBaudRate);
    Port port(cable);
    RunCaller(cable, kPacket);
    std::string first(parts == Parts::kWhole ? kPacket.asked : kFirstPart, '\0');
    std::string rest(kPacket.asked - kFirstPart, '\0');
    const std::string answer(kPacket.answer, '!');
    const auto read = [&] {
      if (parts == Parts::kWhole) return port.Read(first);
      return parts == Parts::kOneAfterTheOther ? port.Read(first) && port.Read(rest) : port.ReadQueued(first, rest);
    };
    for (int count = 0; count < kAnswers && read(); ++count) EXPECT_TRUE(port.Write(answer));
    constexpr const char* kNames[] = {"The answer to a Kermit packet by a Windows program",
                                      "  the same, read as its first 6 bytes and then the rest",
                                      "  the same, with the read for the rest started first"};
    PrintTurnaround(kNames[static_cast<int>(parts)], cable);
  }
}

}  // namespace
