/*
 * Gathers bytes from the cable into command lines on its own thread and answers each from a list
 * of rules.
 */
#include "rig/hayes_modem.h"

#include <utility>

HayesModem::HayesModem(Cable& cable, FakeDevice& device)
    : m_cable(cable), m_device(device), m_rules{{"AT", "OK"}}, m_thread([this] { Run(); }) {}

HayesModem::~HayesModem() {
  m_stop = true;
  m_thread.join();
}

void HayesModem::Script(std::string text, std::string answer) {
  const ScopedLock lock(m_lock);
  // Answer stops at the first match, so the front is where a newer rule wins; the constructor's
  // "AT" rule stays last as the fallback.
  m_rules.insert(m_rules.begin(), {std::move(text), std::move(answer)});
}

std::vector<std::string> HayesModem::Commands() const {
  const ScopedLock lock(m_lock);
  return m_commands;
}

void HayesModem::Run() {
  std::string command;
  while (!m_stop) {
    for (const char byte : m_cable.Receive(1, 20)) {
      byte == '\r' ? Answer(std::exchange(command, {})) : command.push_back(byte);
    }
  }
}

void HayesModem::Answer(const std::string& command) {
  const ScopedLock lock(m_lock);
  m_commands.push_back(command);
  for (const Rule& rule : m_rules) {
    if (command.find(rule.text) == std::string::npos) continue;
    // The carrier changes before the answer is sent, so whoever reads "CONNECT" finds MS_RLSD_ON
    // already set.
    if (rule.answer.starts_with("CONNECT")) m_device.lines |= MS_RLSD_ON;
    if (rule.answer == "OK" && command.find("ATH") != std::string::npos) m_device.lines &= ~MS_RLSD_ON;
    if (!rule.answer.empty()) m_cable.Send("\r\n" + rule.answer + "\r\n");
    return;
  }
}
