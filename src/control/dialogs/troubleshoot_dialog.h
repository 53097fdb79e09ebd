#pragma once

#include <array>
#include <memory>

#include "com/dialog.h"
#include "control/dialogs/troubleshoot_list_dialog.h"
#include "control/dialogs/troubleshoot_logging_dialog.h"
#include "portwright_control.h"

class CTapiApp;

// Three reports on the system and the logging page, beside a column of painted buttons. Only the Exit button applies
// the logging page to the control. DoModal returns 0 after Exit, IDOK after Enter and IDCANCEL after Escape.
class CTroubleShootDialog : public Dialog {
 public:
  // The caller keeps the control, which owns the wrapper, alive.
  CTroubleShootDialog(IKelComm* control, const CTapiApp* tapi);

 private:
  static constexpr int kNoButton = -1;

  Handled ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnInitDialog() override;
  void OnCommand(UINT code, UINT id) override;
  void OnSize() const;
  void ShowSelectedPage() const;
  Handled OnSetCursor() const;
  void OnMouseMove(POINT point);
  void OnLButtonDown(POINT point);
  void ApplyLogging() const;

  RECT GetButtonRect(int button) const;
  int ButtonAt(POINT point) const;
  void MoveMark(int& mark, int button);

  void OnPaint() const;
  void PaintBackground(HDC dc, const RECT& client) const;
  void PaintTitle(HDC dc, const RECT& client) const;
  void PaintButton(HDC dc, int button) const;

  // In troubleshoot_reports.cpp.
  void FillPortsPage() const;
  void FillModemsPage() const;
  void FillModulesPage() const;
  void AddModuleInfo(const char* heading, HMODULE module) const;
  static std::optional<SYSTEMTIME> GetFileTimes(const std::string& path);

  IKelComm* const m_pControl;
  const CTapiApp* const m_pTapiApp;

  // In pixels.
  const int m_nMargin = 10;
  const int m_nButtonWidth = 150;
  const int m_nTitleHeight;
  const int m_nButtonTextHeight;
  const int m_nHeaderHeight = m_nTitleHeight + 2 * m_nMargin;
  const int m_nButtonHeight = 2 * m_nButtonTextHeight;

  int m_nSelected = 0;
  int m_nHover = kNoButton;

  const std::unique_ptr<CTroubleShootListDialog> m_pModulesPage = std::make_unique<CTroubleShootListDialog>();
  const std::unique_ptr<CTroubleShootListDialog> m_pPortsPage = std::make_unique<CTroubleShootListDialog>();
  const std::unique_ptr<CTroubleShootListDialog> m_pModemsPage = std::make_unique<CTroubleShootListDialog>();
  const std::unique_ptr<CTroubleshootLoggingDialog> m_pLoggingPage = std::make_unique<CTroubleshootLoggingDialog>();
  std::array<HWND, 4> m_hPages{};  // by button
  const HCURSOR m_hHandCursor;
};
