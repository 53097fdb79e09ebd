/*
 * Works a simulated serial cable through a server on the loopback address. Commands go over a
 * control connection as zero-terminated text, and each waits for its zero-terminated reply before
 * the next can go out. When the test is the far end, a second, non-blocking connection carries the
 * cable's bytes; Collect gathers them in m_received and the receiving methods cut them from its
 * front. RunShell uses the same path to run a command as a peer and read its output.
 */
#include "rig/cable.h"

#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

class Cable::Connection {
 public:
  explicit Connection(const std::string& port) {
    static WSADATA sockets;
    // Runs once per process, at the first connection, and stays in force for later ones.
    [[maybe_unused]] static const int started = WSAStartup(MAKEWORD(2, 2), &sockets);
    // Not inherited, because a child process holding a copy would keep the connection open after
    // closesocket.
    m_socket = WSASocketA(AF_INET, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(std::stoi(port)));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("cannot reach the cable server");
    }
    const BOOL on = TRUE;
    // Without this, a short write could be held back until the one before is acknowledged, which
    // would distort timing.
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  }
  ~Connection() { closesocket(m_socket); }

  void StopBlocking() const {
    u_long on = 1;
    ioctlsocket(m_socket, FIONBIO, &on);
  }

  size_t Write(std::string_view bytes) const {
    // May take only part of the bytes. An error, such as a full non-blocking socket, counts as 0
    // taken.
    return std::max(send(m_socket, bytes.data(), static_cast<int>(bytes.size()), 0), 0);
  }

  std::string Read() const {
    char buffer[16384];
    // Empty when the other side has closed, on an error, and on a non-blocking socket also when
    // nothing has come yet.
    return {buffer, static_cast<size_t>(std::max(recv(m_socket, buffer, sizeof buffer, 0), 0))};
  }

  // The server closes its side when it has taken the port away, so that the next cable gets the same name.
  void Finish() const {
    // Ends only the sending half, so the blocking read can still wait for the server to close.
    shutdown(m_socket, SD_SEND);
    Read();
  }

 private:
  SOCKET m_socket;
};

Cable::Cable(int baudRate, FarEnd farEnd)
    : m_control(std::make_unique<Connection>(RigVariable("PORTWRIGHT_CABLE_PORT"))) {
  // The key goes first and, unlike the commands of Ask, waits for no reply.
  m_control->Write(RigVariable("PORTWRIGHT_CABLE_KEY") + '\0');
  SetBaudRate(baudRate);
  m_portNames[kNear] = Ask("port", kNear);
  if (farEnd == FarEnd::kPort) {
    m_portNames[kFar] = Ask("port", kFar);
  } else {
    // The reply is the number of a TCP port. With FarEnd::kPort m_data stays null, so sending and
    // receiving need FarEnd::kTest, where in turn the far port has no name.
    m_data = std::make_unique<Connection>(Ask("socket", kFar));
    m_data->StopBlocking();
  }
}

Cable::~Cable() { m_control->Finish(); }

std::string Cable::Ask(const char* verb, int number, const std::string& rest) {
  m_control->Write(std::string(verb) + ' ' + std::to_string(number) + ' ' + rest + '\0');
  std::string reply;
  // TCP may deliver a reply in pieces, so only the zero byte marks its end.
  while (!reply.ends_with('\0')) {
    const std::string more = m_control->Read();
    if (more.empty()) throw std::runtime_error("the cable server has gone");
    reply += more;
  }
  reply.pop_back();
  return reply;
}

void Cable::SetBaudRate(int baudRate) { Ask("baud", baudRate); }

void Cable::SetNoise(int oneByteIn, unsigned seed) { Ask("noise", oneByteIn, std::to_string(seed)); }

void Cable::SetDead(bool dead) { Ask("dead", dead); }

void Cable::Send(std::string_view bytes) {
  const auto sendMore = [&] {
    // Drops what the socket took: of 100 bytes with 60 taken, the next try sends the last 40.
    bytes.remove_prefix(m_data->Write(bytes));
    return bytes.empty();
  };
  if (!sendMore() && !WaitUntil(sendMore)) throw std::runtime_error("the cable takes no more");
}

void Cable::Collect() {
  for (std::string more; !(more = m_data->Read()).empty();) m_received += more;
}

std::string Cable::Take(size_t count) {
  // substr and erase both stop at the end of the text, so a count that is too large takes all
  // there is.
  std::string taken = m_received.substr(0, count);
  m_received.erase(0, count);
  return taken;
}

std::string Cable::ReceiveWaiting() {
  Collect();
  return Take(m_received.size());
}

std::string Cable::Receive(size_t count, DWORD milliseconds) {
  std::ignore = WaitUntil([&] { return Collect(), m_received.size() >= count; }, milliseconds);
  return Take(count);
}

std::string Cable::ReceiveThrough(std::string_view text, DWORD milliseconds) {
  const bool found = WaitUntil([&] { return Collect(), m_received.find(text) != std::string::npos; }, milliseconds);
  // What follows the text stays for the next call: from "abc.def", reading through "." returns
  // "abc." and keeps "def".
  return Take(found ? m_received.find(text) + text.size() : m_received.size());
}

Cable::Turnaround Cable::GetTurnaround(End end) {
  Turnaround turnaround;
  std::ignore = std::sscanf(Ask("turnaround", end).c_str(), "%d %d", &turnaround.count, &turnaround.medianMicroseconds);
  return turnaround;
}

void Cable::RunPeer(const std::string& command, Line line, End end) {
  Ask(line == Line::kSocket ? "run" : "run-on-terminal", end, command);
}

std::optional<int> Cable::PeerStatus(End end) {
  const std::string status = Ask("status", end);
  return status == "running" ? std::nullopt : std::optional(std::stoi(status));
}

int Cable::WaitForPeer(End end, DWORD milliseconds) {
  std::optional<int> status;
  // The lambda stores the status it saw, so the peer need not be asked again after the wait.
  return WaitUntil([&] { return (status = PeerStatus(end)).has_value(); }, milliseconds) ? *status : -1;
}

void Cable::KillPeer(End end) { Ask("kill", end); }

std::string RunShell(const std::string& command) {
  constexpr std::string_view kEnd = "\n-- status ";
  Cable cable;
  // The parentheses keep an exit in the command from skipping the printf, and the line break keeps
  // a trailing shell comment from swallowing the closing one. The empty input stops the command
  // from reading the cable.
  cable.RunPeer("(" + command + "\n) 2>&1 </dev/null; printf '\\n-- status %s.' $?", Cable::Line::kSocket,
                Cable::kNear);
  std::string output = cable.ReceiveThrough(kEnd, 4 * kPatience);
  // The rest is the exit status, "0." on success. "127." throws, and so does a text cut short by
  // the time limit.
  if (cable.ReceiveThrough(".") != "0.") throw std::runtime_error(command + " failed: " + output);
  output.resize(output.size() - kEnd.size());
  return output;
}

std::string RigVariable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) throw std::runtime_error(std::string(name) + " is not set: start this program through tests/rig/run");
  return value;
}
