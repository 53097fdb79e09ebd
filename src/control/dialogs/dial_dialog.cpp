#include "control/dialogs/dial_dialog.h"

#include "resources/small_dialogs_ids.h"

CDialDialog::CDialDialog(HWND parent, IKelComm* control) : CMyDialog(parent, IDD_DIAL), m_pControl(control) {}

void CDialDialog::OnInitDialog() { SetItemText(IDC_DIAL_STATUS, "Dialing..."); }

void CDialDialog::OnCommand(UINT code, UINT id) {
  VARIANT_BOOL unused = VARIANT_FALSE;
  if (id == IDCANCEL && code == BN_CLICKED) m_pControl->get_HangUp(&unused);
}
