#pragma once

#include "com/dialog.h"

// A small dialog that knows its parent from the start. A modal one ends with 1 when accepted and 0 when cancelled.
class CMyDialog : public Dialog {
 public:
  static constexpr int kCancelled = 0;
  static constexpr int kAccepted = 1;

  CMyDialog(HWND parent, int templateId) : Dialog(templateId), m_hWndParent(parent) {}

  int DoModal() { return Dialog::DoModal(m_hWndParent); }

  void Create(bool disableParent) {
    Dialog::Create(m_hWndParent);
    m_bParentDisabled = disableParent;
    if (m_bParentDisabled) EnableWindow(m_hWndParent, FALSE);
  }

  bool Destroy() {
    // First, or Windows activates another program's window in the dialog's place.
    if (m_bParentDisabled) EnableWindow(m_hWndParent, TRUE);
    return Dialog::Destroy();
  }

 protected:
  const HWND m_hWndParent;

 private:
  bool m_bParentDisabled = false;
};
