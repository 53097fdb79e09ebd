#include "transfer/runtime/progress_dialog.h"

#include <commctrl.h>

#include "platform/module.h"
#include "resources/transfer_ids.h"
#include "transfer/runtime/transfer_run.h"
#include "transfer/services.h"

namespace {

// Setting a text repaints it, and most are the same from block to block.
void SetTextIfChanged(HWND window, const std::string& text) {
  std::string shown(text.size() + 2, '\0');
  shown.resize(GetWindowTextA(window, shown.data(), static_cast<int>(shown.size())));
  if (shown != text) SetWindowTextA(window, text.c_str());
}

bool OnCancel(HWND dialog) {
  auto* const transfer = reinterpret_cast<_TRANSFER*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
  if (!transfer) return false;
  xfSetAbort(*transfer, true);
  EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
  SetDlgItemTextA(dialog, IDC_XFER_STATUS, "Terminating transfer...");
  return true;
}

void OpenClip(HWND dialog, const char* resource) {
  SendDlgItemMessageA(dialog, IDC_XFER_ANIMATION, ACM_OPENA, reinterpret_cast<WPARAM>(LibraryInstance()),
                      reinterpret_cast<LPARAM>(resource));
}

void Fill(HDC dc, const RECT& area, COLORREF color) {
  const UniqueGdiObject<HBRUSH> brush(CreateSolidBrush(color));
  FillRect(dc, &area, brush.get());
}

}  // namespace

bool ProgressDisplay::SetText(int item, std::string_view text) {
  const ScopedLock lock(m_lock);
  const bool wasEmpty = IsEmpty();
  m_texts[item] = text;
  return wasEmpty;
}

bool ProgressDisplay::SetPercentage(int percentage) {
  const ScopedLock lock(m_lock);
  const bool wasEmpty = IsEmpty();
  m_percentage = percentage;
  return wasEmpty;
}

void ProgressDisplay::CopyTo(HWND dialog) {
  std::map<int, std::string> texts;
  std::optional<int> percentage;
  {
    const ScopedLock lock(m_lock);
    texts.swap(m_texts);
    percentage.swap(m_percentage);
  }
  for (const auto& [item, text] : texts) SetTextIfChanged(item == kCaption ? dialog : GetDlgItem(dialog, item), text);
  if (percentage) SendDlgItemMessageA(dialog, IDC_XFER_BAR, PBM_SETPOS, *percentage, 0);
}

HWND CreateProgressDialog(TransferOwner& owner, DLGPROC procedure) {
  CommTransferState& state = owner.State();
  DestroyProgressDialog(state, state.dialog);
  const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_ANIMATE_CLASS | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&classes);
  return state.dialog =
             CreateDialogParamA(LibraryInstance(), MAKEINTRESOURCEA(IDD_TRANSFER), owner.DialogParent(), procedure, 0);
}

void ShowProgressDialog(CommTransferState& state, std::shared_ptr<TransferRun> run) {
  if (!run || !state.dialog) return;
  SetWindowLongPtrA(state.dialog, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&run->Record()));
  run->Display().CopyTo(state.dialog);
  state.disabledParent = run->ParentToDisable();
  state.dialogRun = std::move(run);
  if (state.disabledParent) EnableWindow(state.disabledParent, FALSE);
  ShowWindow(state.dialog, SW_SHOW);
}

void EnableDialogParent(CommTransferState& state) {
  if (const HWND parent = std::exchange(state.disabledParent, nullptr)) EnableWindow(parent, TRUE);
}

bool DestroyProgressDialog(CommTransferState& state, HWND dialog) {
  std::shared_ptr<TransferRun> run;
  if (dialog == state.dialog) {
    state.dialog = nullptr;
    run = std::move(state.dialogRun);
    // First, or another program's window would become the active one.
    EnableDialogParent(state);
  }
  return dialog && DestroyWindow(dialog);
}

void DrawPanel(HDC dc, int left, int top, int width, int height, COLORREF color, bool isRaised) {
  if (width < 1 || height < 1) return;
  constexpr COLORREF kLight = RGB(255, 255, 255);
  constexpr COLORREF kShadow = RGB(128, 128, 128);
  const int right = left + width;
  const int bottom = top + height;
  Fill(dc, {left, top, right, bottom}, isRaised ? kShadow : kLight);
  Fill(dc, {left, top, right - 1, bottom - 1}, isRaised ? kLight : kShadow);
  if (width > 2 && height > 2) Fill(dc, {left + 1, top + 1, right - 1, bottom - 1}, color);
}

int CALLBACK DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OpenClip(dialog, MAKEINTRESOURCEA(IDR_TRANSFER_CLIP));
      return TRUE;
    case WM_DESTROY:
      OpenClip(dialog, nullptr);
      return TRUE;
    case WM_CLOSE:
      return OnCancel(dialog);
    case WM_COMMAND:
      return wParam == IDCANCEL && OnCancel(dialog);
    default:
      return FALSE;
  }
}
