// The procedure of a usage-error dialog whose template is the host's.
#include "platform/handle.h"
#include "platform/scope.h"
#include "portwright.h"

namespace {

constexpr int kContinueButton = 1000;
constexpr int kBreakButton = 1001;
constexpr int kMessageText = 1003;
constexpr int kFrame = 1005;

// Kept with the dialog, so that several can be open.
struct Tools {
  // Stays empty until OnInitDialog has read the dialog's own font.
  UniqueGdiObject<HFONT> font;
  UniqueGdiObject<HBRUSH> face{CreateSolidBrush(GetSysColor(COLOR_BTNFACE))};
  UniqueGdiObject<HBRUSH> shadow{CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW))};
};

// Null before OnInitDialog has finished and again after WM_DESTROY, so drawing has to test it.
Tools* ToolsOf(HWND dialog) { return reinterpret_cast<Tools*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void CentreOnScreen(HWND dialog) {
  RECT frame;
  GetWindowRect(dialog, &frame);
  // Centres within the primary screen's full-screen client area: a width of 1920 and a dialog of
  // 400 give a left edge of 760. SWP_NOSIZE makes the two zero sizes count for nothing.
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXFULLSCREEN) - (frame.right - frame.left)) / 2,
               (GetSystemMetrics(SM_CYFULLSCREEN) - (frame.bottom - frame.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void OnInitDialog(HWND dialog, const char* text) {
  SetDlgItemTextA(dialog, kMessageText, text);
  CentreOnScreen(dialog);
  // Held here until the last statement, so that anything thrown before then frees the tools.
  auto tools = std::make_unique<Tools>();
  LOGFONTA description;
  // A dialog without a font of its own answers null, GetObjectA then returns 0, and the text keeps
  // the font it has.
  if (GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof description, &description)) {
    description.lfWeight = FW_NORMAL;
    tools->font.reset(CreateFontIndirectA(&description));
    SendDlgItemMessageA(dialog, kMessageText, WM_SETFONT, reinterpret_cast<WPARAM>(tools->font.get()), FALSE);
  }
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(tools.release()));
}  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks): the dialog owns them until WM_DESTROY

void DrawFrame(const DRAWITEMSTRUCT& item, const Tools& tools) {
  const auto [left, top, right, bottom] = item.rcItem;
  // FillRect leaves out the right and bottom edges, so these are strips one pixel thick along the
  // top and the left. For an item from 0,0 to 100,50 they cover row 0 and column 0, and the
  // rectangle below starts at 1,1.
  for (const RECT& edge : {RECT{left, top, right, top + 1}, RECT{left, top, left + 1, bottom}}) {
    FillRect(item.hDC, &edge, tools.shadow.get());
  }
  const ScopedSelection brush(item.hDC, GetStockObject(WHITE_BRUSH));
  Rectangle(item.hDC, left + 1, top + 1, right - 1, bottom - 1);
}

}  // namespace

int CALLBACK BugTrapDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      WithoutThrowing([&] { OnInitDialog(dialog, reinterpret_cast<const char*>(lParam)); });
      // TRUE lets the system set the focus, and is returned even if the preparation failed; the
      // dialog then opens without tools.
      return TRUE;
    case WM_COMMAND: {
      const int button = LOWORD(wParam);
      if (button != IDOK && button != kContinueButton && button != kBreakButton) return FALSE;
      // The dialog's result is 1 for the break button and 0 for the other two.
      EndDialog(dialog, button == kBreakButton);
      return TRUE;
    }
    case WM_DRAWITEM:
      if (wParam != kFrame || !ToolsOf(dialog)) return FALSE;
      DrawFrame(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), *ToolsOf(dialog));
      return TRUE;
    case WM_DESTROY:
      delete ToolsOf(dialog);
      // Cleared after the delete, so that a later message finds no tools instead of freed ones.
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return TRUE;
    default:
      return FALSE;
  }
}
