#pragma once

#include "com/dialog.h"

// What the connection dialog and the serial-port dialog share: the one tab that frames their items, and an
// initialisation in named stages, after whose failure the dialog stays open as far as it was filled.
class TabbedDialog : public Dialog {
 protected:
  // `failureLabel` is what an exception during the initialisation is traced under.
  TabbedDialog(int templateId, const char* failureLabel);

  Handled ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void InsertTab() const;

  const char* m_stage = "Start";

 private:
  const char* const m_failureLabel;
};
