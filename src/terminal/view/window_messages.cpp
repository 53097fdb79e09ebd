#include "terminal/view/window_messages.h"

#include <windowsx.h>

#include "terminal/view/mouse_selection.h"
#include "terminal/view/painting.h"
#include "terminal/view/scrolling.h"

namespace {

void OnSize(TerminalScreen& terminal) {
  if (terminal.nEmulation == kEmulationNone) return TermShrinkToIcon(terminal);
  TermAutoSize(terminal);
  const SIZE size = WindowSize(terminal.window);
  terminal.cxCreated = size.cx;
  terminal.cyCreated = size.cy;
  TermUpdateScrollBars(terminal);
}

void OnSetFont(TerminalScreen& terminal, HFONT font) {
  terminal.hFont = font;
  TermMeasureFont(terminal);
  TermUpdateScrollBars(terminal);
  TermAutoSize(terminal);
  terminal.Redraw();
  if (terminal.fHasFocus) TermCreateCaret(terminal);
}

// The message has only 16 bits of the position, too few for a deep scroll-back. The bar has them all.
int ThumbPosition(HWND bar, int kind, WPARAM wParam) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  const bool isSame = GetScrollInfo(bar, kind, &info) && LOWORD(info.nTrackPos) == HIWORD(wParam);
  return isSame ? info.nTrackPos : static_cast<short>(HIWORD(wParam));
}

void OnMouse(TerminalScreen& terminal, UINT message, WPARAM keys, POINT point) {
  const HWND window = terminal.window;
  if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && GetFocus() != window) SetFocus(window);
  if (message == WM_LBUTTONDOWN) {
    SetCapture(window);
    TermStartSelection(terminal, point, keys & MK_SHIFT);
  } else if (GetCapture() == window) {
    if (message == WM_MOUSEMOVE) {
      TermDragSelection(terminal, point);
    } else {
      ReleaseCapture();
    }
  }
}

}  // namespace

std::optional<LRESULT> OnViewMessage(TerminalScreen& terminal, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      OnSize(terminal);
      return 0;
    case WM_SETFOCUS:
      TermCreateCaret(terminal);
      return 0;
    case WM_KILLFOCUS:
      TermDestroyCaret(terminal);
      return 0;
    case WM_PAINT:
      OnCommPaint(terminal, reinterpret_cast<HDC>(wParam));
      return 0;
    case kRepaintMessage:
      OnCommRepaint(terminal);
      return 0;
    case WM_SETFONT:
      OnSetFont(terminal, reinterpret_cast<HFONT>(wParam));
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(terminal.hFont);
    case WM_HSCROLL:
      TermHScroll(terminal, LOWORD(wParam), ThumbPosition(terminal.hwndHScroll, terminal.nHScrollBar, wParam));
      return 0;
    case WM_VSCROLL:
      TermVScroll(terminal, LOWORD(wParam), ThumbPosition(terminal.hwndVScroll, terminal.nVScrollBar, wParam));
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      OnMouse(terminal, message, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    default:
      return {};
  }
}
