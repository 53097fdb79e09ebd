#include "core/modem_options.h"

#include <algorithm>

#include "platform/format.h"

std::string GetModemString(const CommModemState& modem, int index) {
  return static_cast<size_t>(index) < modem.strings.size() ? modem.strings[index] : "";
}

void WINAPI SetModemOptions(HWND window, const char* options) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    std::string text(TextOf(options));
    std::ranges::replace_if(
        text, [](unsigned char character) { return character < ' '; }, '\t');
    text.erase(text.find_last_not_of('\t') + 1);
    if (text.size() > kLongestModemOptions) return;
    const std::vector<std::string_view> strings = Split(text, '\t');
    comm.modem.strings.assign(strings.begin(), strings.end());
  });
}

int WINAPI GetModemOptions(HWND window, char* buffer) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    std::string text = comm.modem.strings.empty() ? "\t" : "";
    for (const std::string& string : comm.modem.strings) text.append(string).push_back('\t');
    return buffer ? static_cast<int>(text.copy(buffer, text.size())) : 0;
  });
}
