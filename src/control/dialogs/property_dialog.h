#pragma once

#include "control/dialogs/my_dialog.h"
#include "portwright_control.h"

class CTapiApp;

// A one-page connection dialog: a port with its settings, or a modem and a phone number. No command opens it.
class CPropertyDialog : public CMyDialog {
 public:
  // The caller keeps the control, which owns the wrapper, alive.
  CPropertyDialog(HWND parent, IKelComm* control, const CTapiApp* tapi);

 private:
  void OnInitDialog() override;
  void OnCommand(UINT code, UINT id) override;
  void ShowConnectionControls(bool isDirect) const;

  void LoadSettings() const;
  void LoadPort() const;
  void LoadPhoneNumber() const;
  void LoadModems() const;
  void Apply() const;

  IKelComm* const m_pControl;
  const CTapiApp* const m_pTapiApp;
};
