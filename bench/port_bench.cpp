/*
 * Measures the share of the line's rate that the port keeps up in each direction, the delay from a
 * byte to its receive event, the time to close inside that event, and the events on an idle port.
 * Each test opens its own port through OpenComm, with the cable as the far end. The sustained
 * tests also compare every byte, so a fast but damaged stream fails.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "measuring.h"
#include "platform/format.h"
#include "rig/comm_host.h"
#include "rig/test_files.h"

namespace {

constexpr int kBaudRates[] = {115'200, 921'600};
constexpr int kSeconds = 5;

struct OpenComm {
  explicit OpenComm(int baudRate) : cable(baudRate) { EXPECT_TRUE(OpenPort(comm, cable.PortName())); }

  Cable cable;
  // Must stay declared before comm, whose initializer takes its handle.
  HostWindow host;
  HWND comm = CreateCommObject(host.Get());
};

void PrintShare(const char* what, size_t bytes, const Stopwatch& watch, int baudRate) {
  PrintRow(Format("%s at %d baud", what, baudRate),
           Format("%.1f %% of the line", 100 * ShareOfLine(bytes, watch.Seconds(), baudRate)), "95 % or more");
}

TEST(Port, SustainedSend) {
  for (const int baudRate : kBaudRates) {
    OpenComm port(baudRate);
    // Ten bits a byte: 5 s at 115,200 baud make 57,600 bytes.
    const std::string data = RandomBytes(kSeconds * baudRate / 10);
    std::string_view rest = data;
    std::string received;
    const Stopwatch watch;
    ASSERT_TRUE(WaitUntil([&] {
      // A piece that is refused stays in rest and is offered again at the next poll, so none is
      // skipped.
      while (!rest.empty() && OutputText(port.comm, rest.substr(0, 1024)))
        rest = rest.substr(rest.substr(0, 1024).size());
      // The clock runs until the last byte is out at the far end, not merely accepted for sending.
      return (received += port.cable.ReceiveWaiting()).size() >= data.size();
    }));
    PrintShare("Sustained send", data.size(), watch, baudRate);
    EXPECT_TRUE(received == data);
  }
}

TEST(Port, SustainedReceive) {
  for (const int baudRate : kBaudRates) {
    OpenComm port(baudRate);
    const std::string data = RandomBytes(kSeconds * baudRate / 10);
    std::string received;
    port.host.onEvent = [&](int) { received += TakeInput(port.comm); };
    SetRThreshold(port.comm, 1);
    const Stopwatch watch;
    port.cable.Send(data);
    ASSERT_TRUE(WaitUntil([&] { return received.size() >= data.size(); }));
    PrintShare("Sustained receive", data.size(), watch, baudRate);
    EXPECT_TRUE(received == data);
  }
}

TEST(Port, DelayToReceiveEvent) {
  OpenComm port(0);
  Stopwatch watch;
  std::vector<double> delays;
  port.host.onEvent = [&](int) {
    delays.push_back(watch.Seconds());
    TakeInput(port.comm);
  };
  SetRThreshold(port.comm, 1);
  for (size_t round = 0; round < 200; ++round) {
    DispatchMessagesFor(10);
    // Restarted just before the byte leaves, so the pause above does not count.
    watch = {};
    port.cable.Send("x");
    ASSERT_TRUE(WaitUntil([&] { return delays.size() > round; }));
  }
  std::ranges::sort(delays);
  // Of 200 sorted delays this takes index 100, the upper of the two middle ones.
  PrintRow("From a byte's arrival to the receive event, median", Format("%.2f ms", 1000 * delays[delays.size() / 2]),
           "under 5 ms");
}

TEST(Port, CloseInsideReceiveEvent) {
  OpenComm port(0);
  port.host.onEvent = [&](int) {
    const Stopwatch watch;
    // The handler is still running here, so the figure covers this call alone.
    SetPortOpen(port.comm, 0, nullptr);
    PrintRow("Closing the port inside the receive event", Format("%.1f ms", 1000 * watch.Seconds()), "under 250 ms");
  };
  SetRThreshold(port.comm, 1);
  port.cable.Send("x");
  ASSERT_TRUE(WaitUntil([&] { return !GetPortOpen(port.comm); }));
}

TEST(Port, WakesOfAnIdleWindow) {
  OpenComm port(0);
  // With this every look at the port is an event.
  SetSThreshold(port.comm, 1);
  DispatchMessagesFor(kSeconds * 1000);
  PrintRow(Format("Wakes of the window in %d s on an idle port", kSeconds), Format("%u", port.host.events.size()), "0");
}

}  // namespace
