#include "control/dialogs/about_box.h"

#include "control/dialogs/dialog_look.h"
#include "platform/module.h"
#include "portwright.h"
#include "resources/about_box_ids.h"

namespace {

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) EndDialog(dialog, 1);
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return UseWhiteBackground(wParam);
    default:
      return FALSE;
  }
}

}  // namespace

void ShowAboutBox() { DialogBoxParamA(LibraryInstance(), MAKEINTRESOURCEA(IDD_ABOUT_BOX), nullptr, AboutDlgProc, 0); }

int GetModuleVersion(DWORD* mostSignificant, DWORD* leastSignificant) {
  return GetFileVersion(ModulePath(LibraryInstance()).c_str(), mostSignificant, leastSignificant);
}
