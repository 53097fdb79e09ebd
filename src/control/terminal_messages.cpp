// The terminal window's messages, which become events before the comm object gets them.
#include <windows.h>

#include <windowsx.h>

#include <utility>

#include "control/kel_comm_ctl.h"
#include "core/keys.h"
#include "platform/format.h"

namespace {

enum ShiftMask : short { kShift = 1, kControl = 2, kAlt = 4 };

struct MouseButton {
  short mask;  // as the events have it
  WPARAM keyFlag;
  UINT down;
  UINT up;
  UINT doubleClick;
};

constexpr MouseButton kMouseButtons[] = {{1, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                         {2, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                         {4, MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK}};

bool IsDown(int key) { return GetKeyState(key) < 0; }

short ShiftState(bool shift, bool control) {
  return (shift ? kShift : 0) | (control ? kControl : 0) | (IsDown(VK_MENU) ? kAlt : 0);
}

short GetShiftState() { return ShiftState(IsDown(VK_SHIFT), IsDown(VK_CONTROL)); }

short HeldButtons(WPARAM keyFlags) {
  short held = 0;
  for (const MouseButton& button : kMouseButtons) held |= keyFlags & button.keyFlag ? button.mask : 0;
  return held;
}

MouseArguments MouseArgumentsOf(short buttons, WPARAM keyFlags, LPARAM position) {
  return {buttons, ShiftState(keyFlags & MK_SHIFT, keyFlags & MK_CONTROL), static_cast<float>(GET_X_LPARAM(position)),
          static_cast<float>(GET_Y_LPARAM(position))};
}

std::string Pair(int first, int second) { return Format("%d, %d", first, second); }

LRESULT OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; }

}  // namespace

MessageResult CKelCommCtl::OnTerminalMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return OnGetDlgCode();
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The container knows only of the control, in whose place the terminal takes the focus.
      OleControl::ProcessWindowMessage(message, wParam, lParam);
      return {};
    case WM_KEYDOWN:
      return OnKeyDown(wParam, lParam);
    case WM_SYSKEYDOWN:
      return OnSysKeyDown(wParam);
    case WM_KEYUP:
      return OnKeyUp(wParam);
    case WM_CHAR:
      return OnChar(wParam, lParam);
    case WM_MOUSEMOVE:
      return OnMouseMove(wParam, lParam);
    case WM_PAINT:
      return OnPaint();
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != 0);
      return {};
    default:
      return OnMouseButton(message, wParam, lParam);
  }
}

short CKelCommCtl::AnnounceKeyDown(short key) {
  short shift = GetShiftState();
  LogEvent("KeyDown", Pair(key, shift));
  m_fire.Fire_KeyDown(key, shift);
  return key;
}

MessageResult CKelCommCtl::OnKeyDown(short key, LPARAM keyData) {
  const short chosen = AnnounceKeyDown(key);
  // Backspace goes out as the character that follows its key, after KeyPress has had its say. A host that dropped or
  // changed that key keeps its character back; one that made another key Backspace has it sent now, and a character 8
  // of that key would send it twice.
  m_skipsBackspaceChar = (key == VK_BACK) != (chosen == VK_BACK);
  if (chosen == VK_BACK && key != VK_BACK) {
    OnCommChar(GetCommWindow(), WM_CHAR, '\b', keyData);  // no character of its own follows that key
  } else if (chosen) {
    OnCommKeyDown(GetCommWindow(), WM_KEYDOWN, chosen, keyData);
  }
  return 0;
}

MessageResult CKelCommCtl::OnSysKeyDown(short key) {
  if (key != VK_F10) return {};
  AnnounceKeyDown(key);
  return 0;
}

MessageResult CKelCommCtl::OnKeyUp(short key) {
  short shift = GetShiftState();
  LogEvent("KeyUp", Pair(key, shift));
  m_fire.Fire_KeyUp(key, shift);
  return {};
}

MessageResult CKelCommCtl::OnChar(short character, LPARAM keyData) {
  const bool skipsBackspace = std::exchange(m_skipsBackspaceChar, false);
  LogEvent("KeyPress", Format("%d", character));
  m_fire.Fire_KeyPress(character);
  // What KeyPress made of the character is sent, unless that is the Backspace that KeyDown settled.
  if (character && !(skipsBackspace && character == '\b')) OnCommChar(GetCommWindow(), WM_CHAR, character, keyData);
  return 0;
}

MessageResult CKelCommCtl::OnPaint() {
  if (AreEventsFrozen()) return {};
  LogEvent("Paint");
  m_fire.Fire_Paint();
  return {};
}

MessageResult CKelCommCtl::OnMouseMove(WPARAM keyFlags, LPARAM position) {
  m_fire.Fire_MouseMove(MouseArgumentsOf(HeldButtons(keyFlags), keyFlags, position));
  return {};
}

MessageResult CKelCommCtl::OnMouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
  for (const MouseButton& button : kMouseButtons) {
    if (message == button.doubleClick) {
      LogEvent("DblClick");
      m_fire.Fire_DblClick();
      m_uLastButtonMsg = message;
    } else if (message == button.down) {
      const MouseArguments mouse = MouseArgumentsOf(button.mask, wParam, lParam);
      LogEvent("MouseDown", Pair(mouse.button, mouse.shift));
      m_fire.Fire_MouseDown(mouse);
      m_uLastButtonMsg = message;
    } else if (message == button.up) {
      const MouseArguments mouse = MouseArgumentsOf(button.mask, wParam, lParam);
      LogEvent("MouseUp", Pair(mouse.button, mouse.shift));
      m_fire.Fire_MouseUp(mouse);
      if (m_uLastButtonMsg != button.doubleClick) m_fire.Fire_Click();
    }
  }
  return {};
}
