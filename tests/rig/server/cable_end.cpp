/*
 * Holds the descriptors and the child process at one end of a cable. The plug, a pseudo-terminal
 * or a socket, stays while a program's descriptor takes its place for a time. Starting a program
 * kills the one before it, so an end has at most one child.
 */
#include "cable_end.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <utility>

namespace {

// Wine gives the numbers from 1 to the machine's own ports.
constexpr int kFirstPort = 5;

void Check(bool succeeded, const char* what) {
  if (!succeeded) throw std::system_error(errno, std::generic_category(), what);
}

struct Pair {
  int ours = -1;
  int theirs = -1;
};

Pair MakePair(bool terminal) {
  int ends[2];
  winsize size{25, 80, 0, 0};
  Check((terminal ? openpty(&ends[0], &ends[1], nullptr, nullptr, &size) : socketpair(AF_UNIX, SOCK_STREAM, 0, ends)) ==
            0,
        "a pair of descriptors");
  // Only our end is non-blocking; a program expects its standard input to block.
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  if (termios mode{}; terminal && tcgetattr(ends[1], &mode) == 0) {
    // Without raw mode the terminal would echo input and translate line ends, changing the bytes
    // on the way.
    cfmakeraw(&mode);
    tcsetattr(ends[1], TCSANOW, &mode);
  }
  return {ends[0], ends[1]};
}

}  // namespace

CableEnd::~CableEnd() {
  KillProgram();
  if (!m_link.empty()) unlink(m_link.c_str());
}

std::string CableEnd::PlugPort() {
  // The other side stays open here too, so that the port can be closed and opened again.
  const Pair terminal = MakePair(true);
  m_plug = terminal.ours;
  // A taken number fails with EEXIST and the next is tried: if com5 and com6 exist, the port is
  // COM7. Another error throws, which keeps the loop from running for ever.
  for (int number = kFirstPort;; ++number) {
    const std::string link = std::getenv("WINEPREFIX") + ("/dosdevices/com" + std::to_string(number));
    if (symlink(ttyname(terminal.theirs), link.c_str()) == 0) {
      m_link = link;
      return "COM" + std::to_string(number);
    }
    Check(errno == EEXIST, "a link to the port");
  }
}

void CableEnd::RunProgram(const std::string& command, bool onTerminal) {
  KillProgram();
  const Pair line = MakePair(onTerminal);
  m_process = fork();
  Check(m_process >= 0, "fork");
  if (m_process == 0) {
    // A session of its own makes the shell a group leader, so KillProgram can reach its children
    // too, and TIOCSCTTY requires a session leader.
    setsid();
    if (onTerminal) ioctl(line.theirs, TIOCSCTTY, 0);
    // An ignored signal stays ignored across exec, so the default is put back.
    signal(SIGPIPE, SIG_DFL);
    dup2(line.theirs, STDIN_FILENO);
    dup2(line.theirs, STDOUT_FILENO);
    dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
    closefrom(STDERR_FILENO + 1);
    execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
    _exit(127);
  }
  // With this copy closed, our end sees the end of input once the program's side has closed its
  // own.
  close(line.theirs);
  m_program = line.ours;
}

void CableEnd::KillProgram() {
  if (m_process > 0) {
    kill(-m_process, SIGKILL);
    kill(m_process, SIGKILL);  // in case it has not made its group yet
    waitpid(std::exchange(m_process, 0), nullptr, 0);
    m_exitStatus = 128 + SIGKILL;
  }
  if (m_program >= 0) close(std::exchange(m_program, -1));
}

std::string CableEnd::ProgramStatus() {
  if (int status = 0; m_process > 0 && m_program < 0 && waitpid(m_process, &status, WNOHANG) == m_process) {
    m_process = 0;
    // A program ended by a signal reports 128 plus its number, so SIGKILL gives 137.
    m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return m_process > 0 ? "running" : std::to_string(m_exitStatus);
}

void CableEnd::OnClosed() { close(std::exchange(m_program >= 0 ? m_program : m_plug, -1)); }
