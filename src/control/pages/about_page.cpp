#include "control/dialogs/about_box.h"
#include "control/pages/pages.h"
#include "platform/format.h"
#include "resources/about_box_ids.h"
#include "resources/property_pages_ids.h"

CPropAbout::CPropAbout()
    : PropertyPage({"CPropAbout", IDD_ABOUT_PAGE, IDS_ABOUT_TITLE, IDS_ABOUT_HELP_FILE, IDS_ABOUT_DOC}) {}

void CPropAbout::OnInitDialog() {
  DWORD version = 0;
  DWORD build = 0;
  GetModuleVersion(&version, &build);
  SetItemText(IDC_ABOUT_VERSION,
              Format("Version %d.%d Build %d", HIWORD(version), LOWORD(version), static_cast<int>(build)));
}
