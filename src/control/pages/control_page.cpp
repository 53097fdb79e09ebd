#include "com/automation_types.h"
#include "control/pages/pages.h"

std::string ControlPage::TextOf(IKelComm& control, Getter<BSTR> get) {
  Bstr text;
  (control.*get)(text.Put());
  return text.Ansi();
}

void ControlPage::ReadCheckBoxes(IKelComm& control, std::initializer_list<CheckBox> boxes) const {
  for (const CheckBox& box : boxes) CheckButton(box.id, ValueOf(control, box.get) != VARIANT_FALSE);
}

void ControlPage::WriteCheckBoxes(IKelComm& control, std::initializer_list<CheckBox> boxes) const {
  for (const CheckBox& box : boxes) (control.*box.put)(IsButtonChecked(box.id));
}
