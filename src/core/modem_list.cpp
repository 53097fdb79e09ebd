#include "core/modem_list.h"

#include "core/modem_options.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/module.h"

namespace {

struct BoxMessages {
  UINT addString;
  UINT setItemData;
  UINT findString;
  UINT setSelection;
};

constexpr BoxMessages kComboBox{CB_ADDSTRING, CB_SETITEMDATA, CB_FINDSTRING, CB_SETCURSEL};
constexpr BoxMessages kListBox{LB_ADDSTRING, LB_SETITEMDATA, LB_FINDSTRING, LB_SETCURSEL};

bool FillWithModemNames(const tagCOMCTL& comm, HWND box, const BoxMessages& messages) {
  const auto add = [&](std::string_view name, int lineNumber) {
    const std::string text(name);
    const LRESULT item = SendMessageA(box, messages.addString, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (item >= 0) SendMessageA(box, messages.setItemData, item, lineNumber);
  };
  add("Hayes Compatible", 0);
  const UniqueHandle list = OpenModemList();
  if (!list) return false;

  char line[kModemLineSize];
  for (int number = 1; Fgets(line, sizeof line, list.Get()); ++number) add(Split(line, '\t').front(), number);

  const std::string name = GetModemString(comm.modem, kModemName);
  const LRESULT item = name.empty() ? 0
                                    : SendMessageA(box, messages.findString, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(name.c_str()));
  if (item >= 0) SendMessageA(box, messages.setSelection, item, 0);
  return true;
}

}  // namespace

UniqueHandle OpenModemList() {
  constexpr std::string_view kName = "MODEM.LST";
  for (const std::string& path : {InModuleFolder(LibraryInstance(), kName), InModuleFolder(nullptr, kName),
                                  InWindowsFolder(kName), InSystemFolder(kName)}) {
    if (UniqueHandle list{FopenRead(path.c_str())}) return list;
  }
  return {};
}

int WINAPI FillComboWithModemNames(HWND window, HWND comboBox) {
  return WithRecord(window, [&](tagCOMCTL& comm) { return FillWithModemNames(comm, comboBox, kComboBox); });
}

int WINAPI FillListWithModemNames(HWND window, HWND listBox) {
  return WithRecord(window, [&](tagCOMCTL& comm) { return FillWithModemNames(comm, listBox, kListBox); });
}
