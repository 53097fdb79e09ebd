#pragma once

#include <sys/types.h>

#include <string>

// What is plugged into one end of a cable: a virtual port or a test's socket, or for a while a program in its place.
class CableEnd {
 public:
  CableEnd() = default;
  CableEnd(const CableEnd&) = delete;
  CableEnd& operator=(const CableEnd&) = delete;
  ~CableEnd();

  // Returns the port's name.
  std::string PlugPort();
  void PlugSocket(int socket) { m_plug = socket; }

  // Runs a shell command with the cable as its standard input and output.
  void RunProgram(const std::string& command, bool onTerminal);
  void KillProgram();
  // "running", or the exit status once the program has ended and all that it wrote has been read.
  std::string ProgramStatus();

  // -1 when nothing is plugged in.
  int Descriptor() const { return m_program >= 0 ? m_program : m_plug; }
  // Descriptor() has reached its end.
  void OnClosed();

 private:
  int m_plug = -1;
  std::string m_link;
  int m_program = -1;
  pid_t m_process = 0;
  int m_exitStatus = -1;
};
