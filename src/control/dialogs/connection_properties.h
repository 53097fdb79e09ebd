#pragma once

#include <optional>
#include <string>

#include "control/dialogs/tabbed_dialog.h"

class CKelCommCtl;

// The choice of a port or a modem, its configuration and the phone number. Only OK changes the control. DoModal returns
// IDOK or IDCANCEL.
class CConnectionProperties : public TabbedDialog {
 public:
  // The caller keeps the control alive.
  explicit CConnectionProperties(CKelCommCtl* control);

 private:
  void OnInitDialog() override { InitDialog(); }
  void InitDialog();
  void OnCommand(UINT code, UINT id) override;
  void OnOK();
  void OnCancel() { EndDlg(IDCANCEL); }
  void OnClickedUseAreaCode() const;
  void OnSelEndOK() const;
  void OnClickedConfigure();

  // The first entry of the country list with the dialling code and the identifier, as far as they are given, or -1.
  int FindCountry(std::optional<int> diallingCode, std::optional<DWORD> id) const;
  void EnableCountryAndArea(bool enabled) const;
  // CTapiApp::kNoDevice for a serial port.
  DWORD ChosenModem() const;
  std::string ShownNumber() const;

  CKelCommCtl* const m_pControl;
  // Working copies for the serial-port dialog.
  std::string m_szSettings;
  int m_nHandshaking;

  const std::string m_storedNumber;
  std::string m_shownAtFirst;
};
