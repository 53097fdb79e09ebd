// The members that open the larger dialogs.
#include "control/dialogs/connection_properties.h"
#include "control/dialogs/troubleshoot_dialog.h"
#include "control/member_pattern.h"

bool CKelCommCtl::OnProperties() {
  const bool isAccepted = CConnectionProperties(this).DoModal(DialogOwner()) == IDOK;
  UpdateStatus();
  return isAccepted;
}

STDMETHODIMP CKelCommCtl::PropertiesDialog(VARIANT_BOOL* isAccepted) {
  return Get("PropertiesDialog", isAccepted, [&](HWND) { return OnProperties(); });
}

STDMETHODIMP CKelCommCtl::ShowSysInfo() {
  return Run([&] { CTroubleShootDialog(this, m_pTapiApp.get()).DoModal(GetActiveWindow()); });
}
