// One-call operations for script hosts.
#include <algorithm>

#include "core/comm_record.h"
#include "platform/format.h"

namespace {

constexpr size_t kLongestWaitList = 1024;
constexpr int kLongestLine = 4;
constexpr int kDialTextSize = 13;
// In the order of PortwrightDialResult.
constexpr std::string_view kDialTexts[] = {"", "No Carrier", "No Dial Tone", "Busy", "Time Out", "No Carrier"};

}  // namespace

void WINAPI qorvPrint(HWND window, const char* text) { TerminalPrintString(window, text); }

void WINAPI qorvColor(HWND window, int foreground, int background) {
  SetColor(window, (background & 0x0F) << 4 | (foreground & 0x0F));
}

void WINAPI qorvClearScreen(HWND window) { TerminalPrintString(window, "\f"); }

void WINAPI qorvSend(HWND window, const char* command) { OutputModem(window, command); }

void WINAPI qorvHangUp(HWND window) { HangUp(window); }

void WINAPI qorvDial(HWND window, const char* number, char* result) {
  WithRecord(window, [&](tagCOMCTL&) { CopyText(kDialTexts[Dial(window, number)], result, kDialTextSize); });
}

int WINAPI qorvWaitFor(HWND window, const char* texts, const char* separator, int milliseconds) {
  return WithRecordOr(window, kNoMatch, [&](tagCOMCTL&) {
    std::string targets(TextOf(texts));
    if (!separator || targets.size() > kLongestWaitList) return kNoMatch;
    std::ranges::replace(targets, *separator, '\0');
    targets.push_back('\0');
    SetLookUpTimeOut(window, milliseconds);
    return DiscardUntilLookUp(window, targets.c_str());
  });
}

void WINAPI qorvInput(HWND window, char* buffer, int most) {
  if (window && buffer && most >= 0) buffer[GetInput(window, buffer, most)] = '\0';
}

void WINAPI qorvLineInput(HWND window, char* buffer) {
  if (!window || !buffer) return;
  buffer[0] = '\0';
  GetLineInput(window, buffer, kLongestLine);
}
