#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "control/fixture/control_fixture.h"
#include "measuring.h"
#include "platform/format.h"
#include "rig/test_files.h"

namespace {

constexpr long kWait = 2000;

double SecondsOf(FILETIME time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 1e7;
}

// The processor time of this thread or of this process: GetThreadTimes and GetProcessTimes are called alike.
double BusySeconds(decltype(&GetThreadTimes) readTimes, HANDLE of) {
  FILETIME created{}, ended{}, kernel{}, user{};
  readTimes(of, &created, &ended, &kernel, &user);
  return SecondsOf(kernel) + SecondsOf(user);
}

double ThreadSeconds() { return BusySeconds(GetThreadTimes, GetCurrentThread()); }
double ProcessSeconds() { return BusySeconds(GetProcessTimes, GetCurrentProcess()); }

double UnixSeconds() {
  constexpr ULONGLONG kUnixEpoch = 116'444'736'000'000'000;
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return ((static_cast<ULONGLONG>(now.dwHighDateTime) << 32 | now.dwLowDateTime) - kUnixEpoch) / 1e7;
}

// The Wine server of this run answers every look at the message queue. Its times are read through the drive that
// Wine gives the Linux root, so that reading them costs next to nothing.
class ServerClock {
 public:
  ServerClock() {
    const std::string found = RunShell(
        "for p in $(pgrep -f '^[^ ]*wineserver'); do tr '\\0' '\\n' </proc/$p/environ | "
        "grep -qxF \"WINEPREFIX=$WINEPREFIX\" && echo $p $(getconf CLK_TCK); done; true");
    EXPECT_EQ(std::sscanf(found.c_str(), "%d %lf", &m_process, &m_ticksPerSecond), 2) << found;
  }

  double Seconds() const {
    std::istringstream fields(ReadWholeFile(Format("Z:\\proc\\%d\\stat", m_process)));
    std::string field;
    double ticks = 0;
    for (int index = 1; index <= kSystemTimeField && fields >> field; ++index) {
      if (index >= kUserTimeField) ticks += std::stod(field);
    }
    return ticks / m_ticksPerSecond;
  }

 private:
  static constexpr int kUserTimeField = 14;
  static constexpr int kSystemTimeField = 15;

  int m_process = 0;
  double m_ticksPerSecond = 100;
};

// A control without a window whose port is open and whose data is the host's to read.
struct OpenControl {
  OpenControl() {
    Set("AutoReceive", false);
    Set("CommPort", cable.PortNumber());
    Set("PortOpen", true);
    EXPECT_TRUE(AsLong(Get("PortOpen")).value_or(0));
  }
  ~OpenControl() { Set("PortOpen", false); }

  void Set(const char* name, const Value& value) {
    EXPECT_EQ(CallMember(*control, name, DISPATCH_PROPERTYPUT, {value}).error, "") << name;
  }
  Variant Get(const char* name) {
    Outcome outcome = CallMember(*control, name, DISPATCH_PROPERTYGET, {});
    EXPECT_EQ(outcome.error, "") << name;
    return std::move(outcome.value);
  }

  Cable cable;
  ComPtr<IKelComm> control = CreateControl();
};

// The waiting thread's time is the wait's own. The rest of the process and the Wine server spend some of theirs on an
// open port, whether anybody waits or not.
struct Spent {
  template <class Wait>
  Spent(const ServerClock& clock, Wait wait) {
    const double server = clock.Seconds(), process = ProcessSeconds(), thread = ThreadSeconds();
    const Stopwatch watch;
    wait();
    const double seconds = watch.Seconds();
    ownShare = std::max(0.0, ThreadSeconds() - thread) / seconds;
    allShare = (ProcessSeconds() - process + clock.Seconds() - server) / seconds;
  }

  double ownShare;
  double allShare;
};

TEST(Control, ProcessorTimeOfAnInputWait) {
  OpenControl comm;
  comm.Set("InputLen", 1);
  comm.Set("InTimeOut", kWait);
  const ServerClock server;
  const Spent idle(server, [] { Sleep(kWait); });
  const Spent waiting(server, [&] { EXPECT_EQ(AsAnsiText(comm.Get("Input")).value_or("?"), ""); });
  PrintRow(Format("Processor time of a %ld s Input wait on a silent port", kWait / 1000),
           Format("%.1f %% of one core", 100 * waiting.ownShare), "under 2 %");
  PrintRow("  with the process and the Wine server, against idle",
           Format("%.1f %% and %.1f %%", 100 * waiting.allShare, 100 * idle.allShare));

  // A byte that waits unread is reported again and again by some drivers, and the rest of the answer may never come.
  comm.cable.Send("x");
  ASSERT_TRUE(WaitUntil([&] { return AsLong(comm.Get("InBufferCount")).value_or(0) == 1; }));
  comm.Set("InputLen", 16);
  const Spent partial(server, [&] { EXPECT_EQ(AsAnsiText(comm.Get("Input")).value_or("?"), "x"); });
  PrintRow("  with 1 of 16 bytes there: the wait's own, and all",
           Format("%.1f %% and %.1f %%", 100 * partial.ownShare, 100 * partial.allShare));
}

// The far end sends the bytes one at a time, as a slow instrument does, and notes the moment of the last on the clock
// that both sides read.
TEST(Control, DelayToInputsReturn) {
  OpenControl comm;
  comm.Set("InTimeOut", static_cast<long>(kPatience));
  const TempFolder folder;
  for (const int length : {1, 16}) {
    comm.Set("InputLen", length);
    std::vector<double> delays;
    for (int round = 0; round < 40; ++round) {
      comm.cable.RunPeer(
          Format("exec bash -c 'sleep 0.05; for ((i = 1; i < %d; ++i)); do printf x; sleep 0.002; done; "
                 "sent=$EPOCHREALTIME; printf x; echo $sent >%s'",
                 length, folder.LinuxPath("sent").c_str()));
      ASSERT_EQ(AsAnsiText(comm.Get("Input")).value_or("?"), std::string(length, 'x'));
      const double returned = UnixSeconds();
      ASSERT_EQ(comm.cable.WaitForPeer(), 0);
      delays.push_back(returned - std::stod(ReadWholeFile(folder.Path("sent"))));
    }
    std::ranges::sort(delays);
    PrintRow(
        Format("Last byte's arrival to Input's return, InputLen %d, median", length),
        Format("%.2f ms (9th decile %.2f)", 1000 * delays[delays.size() / 2], 1000 * delays[delays.size() * 9 / 10]),
        "under 5 ms");
  }
}

}  // namespace
