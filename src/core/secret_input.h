#pragma once

#include "core/comm_record.h"

// Counts its holder among one kind of reader while it exists. When it goes, what came meanwhile has had its tick
// already, so the window is given another.
template <std::atomic<int> CommIoOptions::*Readers>
class [[nodiscard]] InputClaim {
 public:
  explicit InputClaim(HWND window) : m_comm(FindRecord(window)) {
    if (m_comm) ++(m_comm->io.*Readers);
  }
  InputClaim(const InputClaim&) = delete;
  InputClaim& operator=(const InputClaim&) = delete;
  ~InputClaim() {
    if (!m_comm) return;
    --(m_comm->io.*Readers);
    if (m_comm->IsPortOpen()) PostMessageA(m_comm->Window(), WM_TIMER, 0, 0);
  }

 private:
  const CommRef m_comm;
};

// While one exists, received data is for its holder alone: it is not logged, echoed, announced or received
// automatically.
using SecretInput = InputClaim<&CommIoOptions::secretReaders>;

// While one exists, received data waits for its holder's reads: it is not received automatically, so that the terminal
// does not take what the holder is waiting for.
using HeldInput = InputClaim<&CommIoOptions::heldReaders>;
