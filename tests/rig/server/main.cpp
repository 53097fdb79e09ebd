// cable-server PROGRAM [ARG...]: runs a program and makes null-modem cables for it, since a Windows program cannot
// make pseudo-terminals or start Linux programs on them. Each connection is one cable; tests/rig/cable.cpp is the
// other side.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <sstream>

#include "cable_end.h"
#include "turnarounds.h"
#include "wire.h"

namespace {

// Listens on loopback with port 0, which lets the system choose a free port; getsockname then
// reads the choice back. The descriptor's initialiser runs before the constructor's body, which
// needs it.
struct Listener {
  Listener() {
    sockaddr_in address{AF_INET, 0, {htonl(INADDR_LOOPBACK)}, {}};
    socklen_t size = sizeof address;
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (bind(descriptor, generic, size) || listen(descriptor, SOMAXCONN) || getsockname(descriptor, generic, &size)) {
      throw std::runtime_error("cannot listen");
    }
    port = ntohs(address.sin_port);
  }

  int Accept() const {
    const int connection = accept(descriptor, nullptr, nullptr);
    const int on = 1;
    // Small pieces leave at once instead of being gathered into larger packets.
    setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return connection;
  }

  int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = 0;
};

// Requests end with a zero byte, because a shell command may have several lines.
std::optional<std::string> ReadRequest(int connection) {
  std::string request;
  // Reading single bytes takes nothing beyond the zero. A closed connection, an error or a
  // time-out gives no request, even after part of one.
  for (char byte; read(connection, &byte, 1) == 1; request += byte) {
    if (byte == '\0') return request;
  }
  return {};
}

// Joins two ends with a wire for each direction and obeys requests from the control connection.
// m_from[side] carries what that side sent, so it is drained into end 1 - side.
class Cable {
 public:
  explicit Cable(int control) : m_control(control) {}

  // Until the test lets go of it.
  void Serve() {
    for (;;) {
      const std::array<pollfd, 3> ready = Wait();
      for (int side : {0, 1}) {
        const bool hasInput = ready[side].revents & (POLLIN | POLLHUP | POLLERR);
        const size_t before = m_from[side].Count();
        // While a wire has no room its input stays unread, which holds the sender back. A false
        // result from Fill is taken as the end of the descriptor.
        if (hasInput && m_from[side].HasRoom() && !m_from[side].Fill(ready[side].fd)) m_ends[side].OnClosed();
        if (m_from[side].Count() > before) m_turnarounds[side].OnSent();
      }
      for (int side : {0, 1}) {
        const size_t before = m_from[side].Count();
        m_from[side].Drain(m_ends[1 - side].Descriptor());
        if (m_from[side].Count() < before) m_turnarounds[1 - side].OnDelivered();
      }
      if (!ready[2].revents) continue;
      const std::optional<std::string> request = ReadRequest(m_control);
      if (!request) return;
      Obey(std::istringstream(*request));
    }
  }

 private:
  std::array<pollfd, 3> Wait() {
    std::array<pollfd, 3> watched{{{}, {}, {m_control, POLLIN, 0}}};
    const auto now = Wire::Clock::now();
    auto until = now + std::chrono::seconds(1);
    for (int side : {0, 1}) {
      // Waiting for an event that the loop would not act on would wake it again and again. With no
      // events the descriptor becomes -1, because poll reports a hang-up even when nothing was
      // asked for.
      const short events = (m_from[side].HasRoom() ? POLLIN : 0) | (m_from[1 - side].IsBlocked() ? POLLOUT : 0);
      watched[side] = {events ? m_ends[side].Descriptor() : -1, events, 0};
      // The earliest due time wins: with 3 ms on one side and 5 ms on the other the wait is 3 ms.
      // A time already past becomes now, so the wait is zero.
      until = std::clamp(m_from[side].NextDue().value_or(until), now, until);
    }
    const long nanoseconds = std::chrono::nanoseconds(until - now).count();
    // ppoll takes nanoseconds, where poll would round the wait to whole milliseconds.
    const timespec timeout{nanoseconds / 1'000'000'000, nanoseconds % 1'000'000'000};
    ppoll(watched.data(), watched.size(), &timeout, nullptr);
    return watched;
  }

  // A request is a verb, a number and the rest. For a verb about one end, the number says which.
  void Obey(std::istringstream request) {
    std::string verb;
    std::string rest;
    unsigned number = 0;
    // Reading up to a zero byte keeps the line breaks of a command in the rest.
    std::getline(request >> verb >> number >> std::ws, rest, '\0');
    CableEnd& end = m_ends[number % 2];
    if (verb == "port") return Reply(end.PlugPort());
    if (verb == "turnaround") return Reply(m_turnarounds[number % 2].Report());
    // While bytes are still on the wire the answer is "running", so the exit status cannot
    // overtake the output.
    if (verb == "status") return Reply(m_from[number % 2].IsEmpty() ? end.ProgramStatus() : "running");
    if (verb == "socket") {
      const Listener listener;
      // The port has to be sent before Accept blocks, because the other side cannot connect
      // without it.
      Reply(std::to_string(listener.port));
      const int connection = listener.Accept();
      fcntl(connection, F_SETFL, O_NONBLOCK);
      return end.PlugSocket(connection);
    }
    if (verb == "run" || verb == "run-on-terminal") end.RunProgram(rest, verb != "run");
    if (verb == "kill") end.KillProgram();
    for (int side : {0, 1}) {
      if (verb == "baud") m_from[side].SetBaudRate(static_cast<int>(number));
      // The second value differs by direction: a rest of 7 gives 7 for side 0 and 8 for side 1.
      // Text that is not a number throws, which ends the cable.
      if (verb == "noise") m_from[side].SetNoise(number, std::stoul(rest) + side);
      if (verb == "dead") m_from[side].SetDead(number);
    }
    Reply("done");
  }

  // The extra byte is the string's zero, which ends a reply just as it ends a request.
  void Reply(const std::string& text) const { send(m_control, text.c_str(), text.size() + 1, 0); }

  int m_control;
  CableEnd m_ends[2];
  Wire m_from[2];
  Turnarounds m_turnarounds[2];
};

[[noreturn]] void ServeCable(int control, const std::string& key) {
  // Lets timed waits end within about a microsecond of their time, as the pacing of bytes needs.
  prctl(PR_SET_TIMERSLACK, 1000);
  // Any user of the machine can connect, and a cable runs commands.
  const timeval patience{10, 0};
  setsockopt(control, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  try {
    // The cable is a temporary, destroyed before _exit, which runs no destructors itself; that is
    // how its programs are killed and its port links removed.
    if (ReadRequest(control) == key) Cable(control).Serve();
  } catch (const std::exception& error) {
    std::cerr << "cable-server: " << error.what() << '\n';
  }
  _exit(0);
}

}  // namespace

int main(int /*count*/, char** arguments) {
  const Listener listener;
  std::random_device random;
  const std::string key = std::to_string(random()) + std::to_string(random()) + std::to_string(random());
  // Set before the fork, so that the program inherits the port and the key.
  setenv("PORTWRIGHT_CABLE_PORT", std::to_string(listener.port).c_str(), 1);
  setenv("PORTWRIGHT_CABLE_KEY", key.c_str(), 1);

  const pid_t program = fork();
  if (program == 0) {
    execvp(arguments[1], arguments + 1);
    _exit(127);
  }
  // Placed after the fork, so the program keeps its own setting while the cables inherit this one
  // and get an error from a closed connection instead of dying.
  signal(SIGPIPE, SIG_IGN);
  // A process descriptor becomes readable when the program ends, which wakes poll at once.
  pollfd watched[] = {{static_cast<int>(syscall(SYS_pidfd_open, program, 0)), POLLIN, 0},
                      {listener.descriptor, POLLIN, 0}};
  int status = 0;
  for (;;) {
    // Collects ended cables as well, but only the program's end gives the server its exit status.
    for (pid_t ended; (ended = waitpid(-1, &status, WNOHANG)) > 0;) {
      // A cable that is left ends by itself when Wine closes its connection.
      if (ended == program) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (poll(watched, 2, 1000) <= 0 || !watched[1].revents) continue;
    const int control = listener.Accept();
    if (fork() == 0) ServeCable(control, key);
    // The child has its own copy; if this one stayed open, the connection would not close when the
    // cable ends.
    close(control);
  }
}
