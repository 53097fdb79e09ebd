#include "control/dialogs/troubleshoot_dialog.h"

#include <windowsx.h>

#include "com/automation_types.h"
#include "control/dialogs/dialog_look.h"
#include "platform/module.h"
#include "platform/scope.h"
#include "resources/troubleshooter_ids.h"

namespace {

constexpr const char* kButtonLabels[] = {"DLL versions", "Serial ports", "Modems", "Logging", "Exit"};
constexpr int kButtonCount = std::size(kButtonLabels);
constexpr int kExitButton = kButtonCount - 1;

constexpr COLORREF kFrameColour = RGB(64, 64, 128);
constexpr COLORREF kHoverColour = RGB(96, 96, 192);

void Fill(HDC dc, int left, int top, int width, int height, COLORREF colour) {
  const RECT area{left, top, left + width, top + height};
  SetDCBrushColor(dc, colour);
  FillRect(dc, &area, GetStockBrush(DC_BRUSH));
}

void DrawLabel(HDC dc, const char* text, RECT place, UINT alignment, HFONT font, COLORREF colour) {
  const ScopedSelection selection(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextA(dc, text, -1, &place, DT_SINGLELINE | DT_VCENTER | alignment);
}

}  // namespace

CTroubleShootDialog::CTroubleShootDialog(IKelComm* control, const CTapiApp* tapi)
    : Dialog(IDD_TROUBLESHOOTER),
      m_pControl(control),
      m_pTapiApp(tapi),
      m_nTitleHeight(PixelsOfPoints(16)),
      m_nButtonTextHeight(PixelsOfPoints(8)),
      m_hHandCursor(LoadHandCursor()) {}

Dialog::Handled CTroubleShootDialog::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return UseWhiteBackground(wParam);
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SETCURSOR:
      return OnSetCursor();
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(point);
      return 0;
    case WM_SIZE:
      OnSize();
      return 0;
    default:
      return Dialog::ProcessWindowMessage(message, wParam, lParam);
  }
}

void CTroubleShootDialog::OnInitDialog() {
  m_hPages = {m_pModulesPage->Create(Window()), m_pPortsPage->Create(Window()), m_pModemsPage->Create(Window()),
              m_pLoggingPage->Create(Window())};
  FillPortsPage();
  FillModemsPage();
  FillModulesPage();
  OnSize();

  VARIANT_BOOL isLogOn = VARIANT_FALSE;
  m_pControl->get_Tracely(&isLogOn);
  m_pLoggingPage->CheckButton(IDC_LOGGING_TRACELY, isLogOn);
  Bstr captureFile;
  m_pControl->get_CaptureFilename(captureFile.Put());
  m_pLoggingPage->CheckButton(IDC_LOGGING_TERMINAL, !captureFile.Wide().empty());
}

void CTroubleShootDialog::OnCommand(UINT /*code*/, UINT id) {
  if (id == IDOK || id == IDCANCEL) EndDlg(static_cast<int>(id));
}

void CTroubleShootDialog::OnSize() const {
  RECT client{};
  GetClientRect(Window(), &client);
  const int left = m_nButtonWidth + m_nMargin;
  for (const HWND page : m_hPages) {
    SetWindowPos(page, nullptr, left, m_nHeaderHeight, client.right - left, client.bottom - m_nHeaderHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowSelectedPage();
}

void CTroubleShootDialog::ShowSelectedPage() const {
  if (m_nSelected == kExitButton) return;
  const HWND selected = m_hPages[m_nSelected];
  ShowWindow(selected, SW_SHOWNA);
  for (const HWND page : m_hPages) {
    if (page == selected) continue;
    // A hidden page would keep the focus, and keys would go on reaching a check box that is out of sight.
    if (IsChild(page, GetFocus())) SetFocus(GetNextDlgTabItem(selected, nullptr, FALSE));
    ShowWindow(page, SW_HIDE);
  }
}

Dialog::Handled CTroubleShootDialog::OnSetCursor() const {
  if (ButtonAt(CursorPositionIn(Window())) == kNoButton) return {};
  SetCursor(m_hHandCursor);
  return TRUE;
}

void CTroubleShootDialog::OnMouseMove(POINT point) {
  const int button = ButtonAt(point);
  MoveMark(m_nHover, button == m_nSelected ? kNoButton : button);
}

void CTroubleShootDialog::OnLButtonDown(POINT point) {
  const int button = ButtonAt(point);
  if (button == kNoButton || button == m_nSelected) return;
  MoveMark(m_nSelected, button);
  if (button == kExitButton) {
    ApplyLogging();
    EndDlg(0);
  } else {
    ShowSelectedPage();
  }
}

void CTroubleShootDialog::ApplyLogging() const {
  // Both are read first: a setter may reach the host, which may destroy this window.
  const bool isLogOn = m_pLoggingPage->IsButtonChecked(IDC_LOGGING_TRACELY);
  const bool isCaptureOn = m_pLoggingPage->IsButtonChecked(IDC_LOGGING_TERMINAL);
  m_pControl->put_Tracely(ToVariantBool(isLogOn));
  if (isLogOn) {
    for (const auto put :
         {&IKelComm::put_TracelyEvents, &IKelComm::put_TracelyInput, &IKelComm::put_TracelyOutput,
          &IKelComm::put_TracelyProperties, &IKelComm::put_TracelyTransfer, &IKelComm::put_TracelyWarnings}) {
      (m_pControl->*put)(VARIANT_TRUE);
    }
  }
  m_pControl->put_CaptureFilename(Bstr(isCaptureOn ? InWindowsFolder(kTerminalLogFileName) : "").Get());
}

RECT CTroubleShootDialog::GetButtonRect(int button) const {
  const int top = m_nHeaderHeight + 3 * m_nMargin + button * m_nButtonHeight;
  return {m_nMargin, top, m_nButtonWidth, top + m_nButtonHeight};
}

int CTroubleShootDialog::ButtonAt(POINT point) const {
  for (int button = 0; button < kButtonCount; ++button) {
    const RECT place = GetButtonRect(button);
    if (PtInRect(&place, point)) return button;
  }
  return kNoButton;
}

// Moves the selection or the highlight, and shows that at once.
void CTroubleShootDialog::MoveMark(int& mark, int button) {
  if (mark == button) return;
  for (const int changed : {std::exchange(mark, button), button}) {
    const RECT place = GetButtonRect(changed);
    if (changed != kNoButton) InvalidateRect(Window(), &place, FALSE);
  }
  UpdateWindow(Window());
}

void CTroubleShootDialog::OnPaint() const {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(Window(), &paint);
  const ScopeExit endPaint([&] { EndPaint(Window(), &paint); });
  RECT client{};
  GetClientRect(Window(), &client);
  PaintBackground(dc, client);
  PaintTitle(dc, client);
  for (int button = 0; button < kButtonCount; ++button) PaintButton(dc, button);
  Fill(dc, m_nMargin, GetButtonRect(0).top, 1, kButtonCount * m_nButtonHeight, kWhite);
}

void CTroubleShootDialog::PaintBackground(HDC dc, const RECT& client) const {
  const int heightBelow = client.bottom - m_nHeaderHeight;
  Fill(dc, 0, 0, client.right, m_nHeaderHeight, kFrameColour);
  Fill(dc, 0, m_nHeaderHeight, m_nButtonWidth, heightBelow, kFrameColour);
  Fill(dc, m_nButtonWidth, m_nHeaderHeight, client.right - m_nButtonWidth, heightBelow, kWhite);

  // The inner corner is rounded.
  Fill(dc, m_nButtonWidth, m_nHeaderHeight, m_nMargin, m_nMargin, kFrameColour);
  const ScopedSelection pen(dc, GetStockObject(NULL_PEN));
  const ScopedSelection brush(dc, GetStockObject(WHITE_BRUSH));
  Ellipse(dc, m_nButtonWidth, m_nHeaderHeight, m_nButtonWidth + 2 * m_nMargin, m_nHeaderHeight + 2 * m_nMargin);
}

void CTroubleShootDialog::PaintTitle(HDC dc, const RECT& client) const {
  DrawLabel(dc, "System Information", {0, 0, client.right - m_nMargin, m_nHeaderHeight}, DT_RIGHT,
            MakeVerdana(m_nTitleHeight, FontStyle::kItalic).get(), kWhite);
}

void CTroubleShootDialog::PaintButton(HDC dc, int button) const {
  RECT place = GetButtonRect(button);
  Fill(dc, place.left, place.top, m_nButtonWidth, 1, kWhite);
  Fill(dc, place.left, place.bottom, m_nButtonWidth, 1, kWhite);
  if (button == m_nSelected) {
    Fill(dc, place.left, place.top, m_nButtonWidth, m_nButtonHeight, kWhite);
  } else if (button == m_nHover) {
    Fill(dc, place.left, place.top + 1, m_nButtonWidth - m_nMargin, m_nButtonHeight - 1, kHoverColour);
  }
  place.left += m_nMargin;
  DrawLabel(dc, kButtonLabels[button], place, DT_LEFT, MakeVerdana(m_nButtonTextHeight, FontStyle::kPlain).get(),
            button == m_nSelected ? kBlack : kWhite);
}
