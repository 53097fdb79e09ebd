#include "control/pages/pages.h"
#include "resources/property_pages_ids.h"

namespace {

const std::initializer_list<ControlPage::CheckBox> kSwitches = {
    {IDC_TRACELY_ENABLE, &IKelComm::get_Tracely, &IKelComm::put_Tracely},
    {IDC_TRACELY_INPUT, &IKelComm::get_TracelyInput, &IKelComm::put_TracelyInput},
    {IDC_TRACELY_OUTPUT, &IKelComm::get_TracelyOutput, &IKelComm::put_TracelyOutput},
    {IDC_TRACELY_EVENTS, &IKelComm::get_TracelyEvents, &IKelComm::put_TracelyEvents},
    {IDC_TRACELY_WARNINGS, &IKelComm::get_TracelyWarnings, &IKelComm::put_TracelyWarnings},
    {IDC_TRACELY_PROPERTIES, &IKelComm::get_TracelyProperties, &IKelComm::put_TracelyProperties},
    {IDC_TRACELY_TRANSFER, &IKelComm::get_TracelyTransfer, &IKelComm::put_TracelyTransfer},
};

}  // namespace

CPropTracely::CPropTracely()
    : ControlPage({"CPropTracely", IDD_TRACELY_PAGE, IDS_TRACELY_TITLE, IDS_TRACELY_HELP_FILE, IDS_TRACELY_DOC}) {}

void CPropTracely::Read(IKelComm& control) {
  ReadCheckBoxes(control, kSwitches);
  UpdateControls();
}

void CPropTracely::Write(IKelComm& control) { WriteCheckBoxes(control, kSwitches); }

void CPropTracely::OnItemChanged(int id) {
  if (id == IDC_TRACELY_ENABLE) UpdateControls();
}

// The marks stay, so that the choice survives switching the log off and on.
void CPropTracely::UpdateControls() const {
  for (const CheckBox& box : kSwitches) {
    if (box.id != IDC_TRACELY_ENABLE) EnableItem(box.id, IsButtonChecked(IDC_TRACELY_ENABLE));
  }
}
