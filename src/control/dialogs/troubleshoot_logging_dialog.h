#pragma once

#include "com/dialog.h"

// In the Windows folder.
inline constexpr char kTerminalLogFileName[] = "Glintlog.txt";

// The troubleshooter's page that views and resets the two logs. The troubleshooter sets and reads its check boxes.
class CTroubleshootLoggingDialog : public Dialog {
 public:
  CTroubleshootLoggingDialog();

 private:
  Handled ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnCommand(UINT code, UINT id) override;
  void OnViewTracelyLog() const;
  void OnResetTracelyLog() const;
  void OnViewTerminalLog() const;
  void OnResetTerminalLog() const;

  void Inform(const char* text, const char* caption) const;
};
