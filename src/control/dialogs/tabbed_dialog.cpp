#include "control/dialogs/tabbed_dialog.h"

#include <commctrl.h>
#include <uxtheme.h>

#include "portwright.h"
#include "resources/connection_dialogs_ids.h"

TabbedDialog::TabbedDialog(int templateId, const char* failureLabel)
    : Dialog(templateId), m_failureLabel(failureLabel) {
  const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES};
  InitCommonControlsEx(&classes);
}

Dialog::Handled TabbedDialog::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_INITDIALOG) return Dialog::ProcessWindowMessage(message, wParam, lParam);
  try {
    OnInitDialog();
  } catch (...) {
    TraceException(m_failureLabel);
    TraceException(m_stage);
  }
  // The default focus, unless the initialisation has chosen one.
  return !IsChild(Window(), GetFocus());
}

void TabbedDialog::InsertTab() const {
  // A theme would give its body another colour than that of the labels which lie on it.
  SetWindowTheme(GetItem(IDC_CONNECTION_TAB), L" ", L" ");
  char text[] = "Connection";
  TCITEMA tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = text;
  SendItemMessage(IDC_CONNECTION_TAB, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&tab));
}
