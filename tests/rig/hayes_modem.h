#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/sync.h"
#include "rig/cable.h"
#include "rig/fake_device.h"

// A modem at the far end of a cable, on a thread of its own. It answers "OK" unless its script says otherwise, raises
// the carrier with "CONNECT" and drops it on "ATH".
class HayesModem {
 public:
  HayesModem(Cable& cable, FakeDevice& device);
  ~HayesModem();

  // The answer to commands that contain the text; an empty answer is silence. Later rules come first.
  void Script(std::string text, std::string answer);
  // The lines received so far, without their CRs.
  std::vector<std::string> Commands() const;

 private:
  struct Rule {
    std::string text;
    std::string answer;
  };

  void Run();
  void Answer(const std::string& command);

  Cable& m_cable;
  FakeDevice& m_device;
  mutable CriticalSection m_lock;
  std::vector<Rule> m_rules;
  std::vector<std::string> m_commands;
  std::atomic<bool> m_stop = false;
  std::thread m_thread;
};
