/*
 * Joins the terminal to the comm record in both directions. Messages and bytes go in through the
 * free functions, while replies and echo changes come back through the owner object handed over at
 * creation.
 */
#include "core/terminal_link.h"

#include "core/keys.h"
#include "core/send_receive.h"
#include "terminal/view/window_messages.h"

namespace {

// Holds a plain reference, so the record must outlive the terminal's use of this object.
class CommTerminalOwner final : public TerminalOwner {
 public:
  explicit CommTerminalOwner(tagCOMCTL& comm) : m_comm(comm) {}

  void SendReply(std::string_view reply) override { SendToPort(m_comm, reply); }
  void SetLocalEcho(bool on) override { m_comm.io.Echo = on; }
  void OnPlanesAllocated() override { m_comm.lookUp.LookUpSeparator = '|'; }

 private:
  tagCOMCTL& m_comm;
};

}  // namespace

void CreateTerminal(tagCOMCTL& comm, const CREATESTRUCTA& creation) {
  TermCreate(comm.terminal, comm.Window(), {creation.cx, creation.cy}, std::make_unique<CommTerminalOwner>(comm));
}

void CloseTerminal(tagCOMCTL& comm) { TermDestroy(comm.terminal); }

std::optional<LRESULT> OnTerminalMessage(tagCOMCTL& comm, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) return OnCommKeyDown(comm.Window(), message, wParam, lParam);
  if (message == WM_CHAR) return OnCommChar(comm.Window(), message, wParam, lParam);
  return OnViewMessage(comm.terminal, message, wParam, lParam);
}

void TerminalWrite(tagCOMCTL& comm, std::string_view bytes) {
  // Bytes for a record that is no longer alive are dropped. The inner call is the overload for the
  // screen, not a recursion.
  if (comm.IsAlive()) TerminalWrite(comm.terminal, bytes);
}
