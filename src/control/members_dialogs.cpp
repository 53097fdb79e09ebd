// The members that open the larger dialogs.
#include "control/member_pattern.h"

bool CKelCommCtl::OnProperties() {
  UpdateStatus();
  return false;
}

STDMETHODIMP CKelCommCtl::PropertiesDialog(VARIANT_BOOL* isAccepted) {
  return Get("PropertiesDialog", isAccepted, [&](HWND) { return OnProperties(); });
}

STDMETHODIMP CKelCommCtl::ShowSysInfo() { return E_NOTIMPL; }
