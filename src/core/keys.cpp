#include "core/keys.h"

#include "core/events.h"
#include "core/send_receive.h"
#include "terminal/ansi_commands.h"
#include "terminal/view/scrolling.h"

namespace {

struct KeySequence {
  WPARAM key;
  std::string_view bytes;
};

// Backspace is not among them: its character 8 is sent, like that of Ctrl+H, in every emulation.
constexpr KeySequence kKeySequences[] = {{VK_LEFT, "\x1B[D"}, {VK_UP, "\x1B[A"}, {VK_RIGHT, "\x1B[C"},
                                         {VK_DOWN, "\x1B[B"}, {VK_F1, "\x1BOP"}, {VK_F2, "\x1BOQ"},
                                         {VK_F3, "\x1BOR"},   {VK_F4, "\x1BOS"}};

// Empty for a key that has none.
std::string SequenceOf(const TerminalScreen& terminal, WPARAM key) {
  for (const KeySequence& sequence : kKeySequences) {
    if (sequence.key == key) return std::string(sequence.bytes);
  }
  if (key == VK_HOME && GetKeyState(VK_CONTROL) < 0 && terminal.nEmulation != kEmulationVt52) return "\x1B[2J";
  // The digit itself follows as a character, and is sent as well.
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9 && !terminal.fNumericKeypad) {
    return {kEsc, '?', static_cast<char>('p' + key - VK_NUMPAD0)};
  }
  return {};
}

bool IsScrolledBack(const TerminalScreen& terminal) { return terminal.nTopRow < 0; }

LRESULT FinishKey(tagCOMCTL& comm, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!comm.IsAlive()) return 0;
  TermAutoScroll(comm.terminal, ScrollReason::kKeyPressed);
  return DefWindowProcA(comm.Window(), message, wParam, lParam);
}

}  // namespace

LRESULT OnCommKeyDown(HWND window, UINT message, WPARAM key, LPARAM keyData) {
  return WithRecord(window, [&](tagCOMCTL& comm) -> LRESULT {
    TerminalScreen& terminal = comm.terminal;
    const bool sendsKeys = SendsKeys(comm.events.AutoProcess);
    // The view has to stay until the key's character comes, or that would be sent after all.
    if (sendsKeys && key == VK_ESCAPE && IsScrolledBack(terminal)) return DefWindowProcA(window, message, key, keyData);
    if (sendsKeys && terminal.nEmulation != kEmulationTty) {
      if (key == VK_PRIOR || key == VK_NEXT) {
        TermVScroll(terminal, key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN);
        return 0;
      }
      TerminalSend(comm, SequenceOf(terminal, key));
    }
    return FinishKey(comm, message, key, keyData);
  });
}

LRESULT OnCommChar(HWND window, UINT message, WPARAM character, LPARAM keyData) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    const char byte = static_cast<char>(character);
    if (SendsKeys(comm.events.AutoProcess)) {
      if (byte == kEsc && IsScrolledBack(comm.terminal)) {
        TermAutoScroll(comm.terminal, ScrollReason::kReturnToBottom);
      } else {
        TerminalSend(comm, {&byte, 1});
      }
    }
    return FinishKey(comm, message, character, keyData);
  });
}
