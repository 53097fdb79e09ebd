#pragma once

#include <string>

#include "control/dialogs/tabbed_dialog.h"

// Edits a settings text and a handshaking value of the caller's, which only OK writes to. "(default)" stands for an
// empty field, and for a handshaking of -1. DoModal returns -1 after OK and 0 after Cancel.
class CSerialPortProperties : public TabbedDialog {
 public:
  CSerialPortProperties(std::string* settings, int* handshaking);

 private:
  void OnInitDialog() override;
  void OnCommand(UINT code, UINT id) override;
  void OnOK();
  void OnCancel() { EndDlg(0); }
  void OnRestoreDefaults();

  void SelectField(int id, const std::string& field) const;
  std::string ChosenField(int id) const;

  std::string* const m_pszSettings;
  int* const m_pnHandshaking;
};
