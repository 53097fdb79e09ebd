#include <algorithm>
#include <span>

#include "core/settings.h"
#include "platform/module.h"
#include "resources/port_settings_ids.h"

namespace {

struct Choice {
  int button;
  int value;
};

// In the order in which checked buttons count. The last of each is what no checked button means.
constexpr Choice kBaudRates[] = {{IDC_BAUD_1200, 1200},   {IDC_BAUD_2400, 2400},   {IDC_BAUD_4800, 4800},
                                 {IDC_BAUD_9600, 9600},   {IDC_BAUD_14400, 14400}, {IDC_BAUD_19200, 19200},
                                 {IDC_BAUD_28800, 28800}, {IDC_BAUD_38400, 38400}};
constexpr Choice kParities[] = {{IDC_PARITY_SPACE, SPACEPARITY},
                                {IDC_PARITY_MARK, MARKPARITY},
                                {IDC_PARITY_ODD, ODDPARITY},
                                {IDC_PARITY_EVEN, EVENPARITY},
                                {IDC_PARITY_NONE, NOPARITY}};
constexpr Choice kDataBits[] = {{IDC_DATA_5, 5}, {IDC_DATA_6, 6}, {IDC_DATA_7, 7}, {IDC_DATA_8, 8}};
constexpr Choice kStopBits[] = {{IDC_STOP_2, TWOSTOPBITS}, {IDC_STOP_1_5, ONE5STOPBITS}, {IDC_STOP_1, ONESTOPBIT}};
constexpr Choice kHandshakings[] = {{IDC_FLOW_NONE, PW_HANDSHAKE_NONE},
                                    {IDC_FLOW_XONXOFF, PW_HANDSHAKE_XONXOFF},
                                    {IDC_FLOW_HARDWARE, PW_HANDSHAKE_RTSCTS}};

enum class Unlisted { kChecksNone, kChecksLast };

void Check(HWND dialog, std::span<const Choice> group, int value, Unlisted unlisted) {
  if (unlisted == Unlisted::kChecksLast && std::ranges::count(group, value, &Choice::value) == 0) {
    value = group.back().value;
  }
  for (const Choice& choice : group) CheckDlgButton(dialog, choice.button, choice.value == value);
}

int Checked(HWND dialog, std::span<const Choice> group) {
  for (const Choice& choice : group) {
    if (IsDlgButtonChecked(dialog, choice.button)) return choice.value;
  }
  return group.back().value;
}

void Fill(HWND dialog, const CommLineSettings& line) {
  Check(dialog, kBaudRates, line.baudRate, Unlisted::kChecksLast);
  Check(dialog, kParities, line.parity, Unlisted::kChecksNone);
  Check(dialog, kDataBits, line.dataBits, Unlisted::kChecksNone);
  Check(dialog, kStopBits, line.stopBits, Unlisted::kChecksLast);
  Check(dialog, kHandshakings, line.Handshaking, Unlisted::kChecksLast);
}

void Apply(HWND dialog, HWND window) {
  CommLineSettings chosen;
  chosen.baudRate = Checked(dialog, kBaudRates);
  chosen.parity = Checked(dialog, kParities);
  chosen.dataBits = Checked(dialog, kDataBits);
  chosen.stopBits = Checked(dialog, kStopBits);
  SetSettings(window, FormatSettings(chosen).c_str());
  SetHandshaking(window, Checked(dialog, kHandshakings));
}

}  // namespace

int CALLBACK PortSettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    WithRecord(reinterpret_cast<HWND>(lParam), [&](tagCOMCTL& comm) { Fill(dialog, comm.line); });
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  if (LOWORD(wParam) == IDOK) {
    WithoutThrowing([&] { Apply(dialog, reinterpret_cast<HWND>(GetWindowLongPtrA(dialog, DWLP_USER))); });
    EndDialog(dialog, 1);
  } else if (LOWORD(wParam) == IDCANCEL) {
    EndDialog(dialog, 0);
  }
  return TRUE;
}

int WINAPI PortSettingsDialog(HWND window, HWND parent) {
  return WithRecord(window, [&](tagCOMCTL&) {
    return DialogBoxParamA(LibraryInstance(), MAKEINTRESOURCEA(IDD_PORT_SETTINGS), parent, PortSettingsDialogProc,
                           reinterpret_cast<LPARAM>(window));
  });
}
