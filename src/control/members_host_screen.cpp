// For a host that serves a caller: these write to the terminal at the far end, and read what is typed there.
#include "control/member_pattern.h"
#include "core/secret_input.h"
#include "platform/format.h"

namespace {

constexpr int kKeyTimeOut = 30000;

enum class Masking { kNone, kAsterisks };

std::optional<char> ReadKey(HWND window) {
  char key = 0;
  return GetInput(window, &key, 1) == 1 ? std::optional(key) : std::nullopt;
}

void EditLine(HWND window, std::string& line, char key, size_t longest, Masking masking) {
  if (key == '\b') {
    OutputBytes(window, line.empty() ? "\a" : "\b \b");
    if (!line.empty()) line.pop_back();
  } else if (line.size() < longest) {
    line.push_back(key);
    OutputBytes(window, masking == Masking::kAsterisks ? "*" : std::string_view(&key, 1));
  }
}

std::string ReadTypedLine(HWND window, int longest, Masking masking) {
  std::string line;
  // Inside another wait nothing can be read, however long the data stays.
  while (longest >= 0 && !GetBusy(window) && WaitForInput(window, kKeyTimeOut)) {
    const std::optional<char> key = ReadKey(window);
    if (key == '\r') break;
    if (key) EditLine(window, line, *key, longest, masking);
    if (!GetPortOpen(window)) break;
    PumpWaitingMessages();
  }
  return line;
}

std::string ColorSequence(int foreground, int background) {
  constexpr int kAnsiColors[] = {30, 34, 32, 36, 31, 35, 33, 37};
  constexpr int kBackgroundOffset = 10;
  return Format("\x1B[0;%d;%d%sm", kAnsiColors[foreground & 7], kAnsiColors[background & 7] + kBackgroundOffset,
                foreground > TerminalColor_LightGray ? ";1" : "");
}

}  // namespace

STDMETHODIMP CKelCommCtl::HostInputKey(short* key) {
  return Return(key, [&] {
    const HWND window = GetCommWindow();
    const HeldInput held(window);
    return static_cast<unsigned char>(WaitForInput(window, kKeyTimeOut) ? ReadKey(window).value_or(0) : 0);
  });
}

STDMETHODIMP CKelCommCtl::HostInput(short longest, BSTR* line) {
  return Get(kUnlogged, line, [&](HWND window) {
    const HeldInput held(window);
    return ReadTypedLine(window, longest, Masking::kNone);
  });
}

STDMETHODIMP CKelCommCtl::HostInputPassword(short longest, BSTR* line) {
  return Get(kUnlogged, line, [&](HWND window) {
    const SecretInput secret(window);
    return ReadTypedLine(window, longest, Masking::kAsterisks);
  });
}

STDMETHODIMP CKelCommCtl::HostPrint(BSTR text) {
  return Run([&] {
    if (!OutputBytes(GetCommWindow(), AnsiTextOf(text))) Fail(kControlError, kCannotWrite);
  });
}

STDMETHODIMP CKelCommCtl::HostLocate(short row, short column) {
  return Run([&] { OutputBytes(GetCommWindow(), Format("\x1B[%d;%dH", row, column)); });
}

STDMETHODIMP CKelCommCtl::HostColor(TerminalColor foreground, TerminalColor background) {
  return Run([&] { OutputBytes(GetCommWindow(), ColorSequence(foreground, background)); });
}

STDMETHODIMP CKelCommCtl::HostCLS() {
  return Run([&] { OutputBytes(GetCommWindow(), "\x1B[2J"); });
}
