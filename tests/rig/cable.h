#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rig/waiting.h"

// A null-modem cable. Its near end is a virtual port; its far end is the test, a Linux program or a second port.
class Cable {
 public:
  enum End { kNear, kFar };
  enum class FarEnd { kTest, kPort };
  // lrzsz wants a socket: it flushes a terminal as it exits and loses its last bytes. Kermit wants a terminal.
  enum class Line { kSocket, kTerminal };

  // At a baud rate of 0 bytes take no time.
  explicit Cable(int baudRate = 0, FarEnd farEnd = FarEnd::kTest);
  ~Cable();

  // "COM5" and up.
  const char* PortName(End end = kNear) const { return m_portNames[end].c_str(); }
  int PortNumber(End end = kNear) const { return std::stoi(m_portNames[end].substr(3)); }

  // Each of these holds for both directions.
  void SetBaudRate(int baudRate);
  void SetNoise(int oneByteIn, unsigned seed);
  void SetDead(bool dead);

  // The test as the far end, on any one thread. Messages are dispatched while these wait.
  void Send(std::string_view bytes);
  std::string ReceiveWaiting();
  // Fewer bytes when no more come in time.
  std::string Receive(size_t count, DWORD milliseconds = kPatience);
  // Up to and including the text, or all that came in time.
  std::string ReceiveThrough(std::string_view text, DWORD milliseconds = kPatience);

  // How long an end takes to answer: from the last byte that it was handed to the first that it sends after.
  struct Turnaround {
    int count = 0;
    int medianMicroseconds = 0;
  };
  Turnaround GetTurnaround(End end);

  // A shell command that takes an end's place for as long as it runs. Its error output is dropped.
  void RunPeer(const std::string& command, Line line = Line::kSocket, End end = kFar);
  // Its exit status, once it has ended and its last byte has crossed the cable.
  std::optional<int> PeerStatus(End end = kFar);
  // -1 when it does not end in time.
  int WaitForPeer(End end = kFar, DWORD milliseconds = kPatience);
  void KillPeer(End end = kFar);

 private:
  class Connection;

  std::string Ask(const char* verb, int number, const std::string& rest = "");
  std::string Take(size_t count);
  void Collect();

  std::unique_ptr<Connection> m_control;
  std::unique_ptr<Connection> m_data;
  std::string m_portNames[2];
  std::string m_received;
};

// Runs a shell command on the Linux side and returns its output. Throws unless it succeeds.
std::string RunShell(const std::string& command);

// A variable that tests/rig/run sets. Throws when it is missing.
std::string RigVariable(const char* name);
