#pragma once

#include "core/comm_record.h"

// While one exists, received data is for its holder alone: it is not logged, echoed, announced or received
// automatically.
class [[nodiscard]] SecretInput {
 public:
  explicit SecretInput(HWND window) : m_comm(FindRecord(window)) {
    if (m_comm) ++m_comm->io.secretReaders;
  }
  SecretInput(const SecretInput&) = delete;
  SecretInput& operator=(const SecretInput&) = delete;
  ~SecretInput() {
    if (!m_comm) return;
    --m_comm->io.secretReaders;
    // What came behind the secret has had its tick already.
    if (m_comm->IsPortOpen()) PostMessageA(m_comm->Window(), WM_TIMER, 0, 0);
  }

 private:
  const CommRef m_comm;
};

// While one exists, received data waits for its holder's reads: it is not received automatically, so that the terminal
// does not take what the holder is waiting for.
class [[nodiscard]] HeldInput {
 public:
  explicit HeldInput(HWND window) : m_comm(FindRecord(window)) {
    if (m_comm) ++m_comm->io.heldReaders;
  }
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;
  ~HeldInput() {
    if (!m_comm) return;
    --m_comm->io.heldReaders;
    if (m_comm->IsPortOpen()) PostMessageA(m_comm->Window(), WM_TIMER, 0, 0);
  }

 private:
  const CommRef m_comm;
};
