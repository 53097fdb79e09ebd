// The terminal window's messages, which become events before the comm object gets them.
#include <windows.h>

#include <windowsx.h>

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

}  // namespace

MessageResult CKelCommCtl::OnTerminalMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
    case WM_KILLFOCUS:
      // The container knows only of the control, which has passed the focus on to the terminal.
      OleControl::OnControlMessage(message, wParam, lParam);
      return {};
    case WM_KEYDOWN:
      if (const short key = AnnounceKeyDown(wParam)) OnCommKeyDown(GetCommWindow(), message, key, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam != VK_F10) return {};
      AnnounceKeyDown(wParam);
      return 0;
    case WM_KEYUP:
      AnnounceKeyUp(wParam);
      return {};
    case WM_CHAR:
      if (const short character = AnnounceKeyPress(wParam)) OnCommChar(GetCommWindow(), message, character, lParam);
      return 0;
    case WM_MOUSEMOVE:
      m_fire.Fire_MouseMove(MouseArgumentsOf(HeldButtons(wParam), wParam, lParam));
      return {};
    case WM_PAINT:
      AnnouncePaint();
      return {};
    case WM_SHOWWINDOW:
      OnShowWindow(wParam != 0);
      return {};
    default:
      AnnounceMouseButton(message, wParam, lParam);
      return {};
  }
}

short CKelCommCtl::AnnounceKeyDown(short key) {
  short shift = GetShiftState();
  LogEvent("KeyDown", Pair(key, shift));
  m_fire.Fire_KeyDown(key, shift);
  return key;
}

void CKelCommCtl::AnnounceKeyUp(short key) {
  short shift = GetShiftState();
  LogEvent("KeyUp", Pair(key, shift));
  m_fire.Fire_KeyUp(key, shift);
}

short CKelCommCtl::AnnounceKeyPress(short character) {
  LogEvent("KeyPress", Format("%d", character));
  m_fire.Fire_KeyPress(character);
  return character;
}

void CKelCommCtl::AnnouncePaint() {
  if (AreEventsFrozen()) return;
  LogEvent("Paint");
  m_fire.Fire_Paint();
}

void CKelCommCtl::AnnounceMouseButton(UINT message, WPARAM wParam, LPARAM lParam) {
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
}
