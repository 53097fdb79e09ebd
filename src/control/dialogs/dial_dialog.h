#pragma once

#include "control/dialogs/my_dialog.h"
#include "portwright_control.h"

// The modeless box of a dial in progress. Cancel hangs up; the box stays until whoever dials destroys it.
class CDialDialog : public CMyDialog {
 public:
  // The caller keeps the control alive.
  CDialDialog(HWND parent, IKelComm* control);

 private:
  void OnInitDialog() override;
  void OnCommand(UINT code, UINT id) override;

  IKelComm* const m_pControl;
};
