#include "platform/log.h"

#include <atomic>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/handle.h"
#include "platform/module.h"
#include "platform/scope.h"

namespace {

constexpr size_t kLineWidth = 80;
constexpr size_t kBytesPerLine = 32;
constexpr size_t kIndent = 10;

std::string TimeStamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Format("%02d:%02d:%02d.%03d ", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

std::string HeaderText() {
  const HMODULE library = GetModuleHandleA("Portwright.OCX");
  DWORD most = 0;
  DWORD least = 0;
  if (!library || !GetFileVersion(ModulePath(library).c_str(), &most, &least)) return {};
  return Format("Kel Comm Objects %d.%d.%d.%d Tracely Log Started\r\n", HIWORD(most), LOWORD(most), HIWORD(least),
                LOWORD(least));
}

std::string DataLines(std::string_view data, size_t textLength) {
  if (data.empty()) return "\"\"";
  // Unsigned, so a text that is wider than the line leaves unlimited room.
  std::string lines = FormatDataLiteral(data, kLineWidth - textLength);
  while (!data.empty()) {
    lines.append(" + _\r\n").append(kIndent, ' ').append(FormatDataLiteral(data, kLineWidth - kIndent));
  }
  return lines;
}

void Append(std::string_view text, std::optional<std::string_view> data) {
  static const std::string path = InWindowsFolder(kLogFileName);
  static const std::string headerText = HeaderText();
  const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;

  const std::string stamp = TimeStamp();
  WriteAll(file.Get(), stamp + headerText);
  Fseek(file.Get(), 0, FILE_END);
  const std::string line = stamp + std::string(text);
  WriteAll(file.Get(), line + (data ? DataLines(*data, text.size()) : "") + "\r\n");
  OutputDebugStringA((line + "\r\n").c_str());
}

}  // namespace

std::string FormatDataLiteral(std::string_view& data, size_t room) {
  std::string literal;
  for (size_t taken = 0; taken < kBytesPerLine && !data.empty(); ++taken) {
    const auto byte = static_cast<unsigned char>(data.front());
    std::string longer = literal;
    if (byte >= ' ' && longer.ends_with('"')) {
      longer.insert(longer.size() - 1, 1, data.front());
    } else {
      if (taken > 0) longer += " + ";
      longer += byte >= ' ' ? Format("\"%c\"", byte) : Format("Chr(%d)", byte);
    }
    if (taken > 0 && longer.size() > room) break;
    literal = std::move(longer);
    data.remove_prefix(1);
  }
  return literal;
}

void WriteLogEntry(std::string_view text, std::optional<std::string_view> data) noexcept {
  static std::atomic_flag writing;
  if (writing.test_and_set()) return;
  // Callers log a failure before they return it.
  const DWORD lastError = GetLastError();
  WithoutThrowing([&] { Append(text, data); });
  SetLastError(lastError);
  writing.clear();
}

void WINAPI TracelyTrace(const char* text) {
  if (TextOf(text).empty()) return;
  WriteLogEntry(text);
  OutputDebugStringA(text);
}

int WINAPI TracelyReportHook(int /*type*/, char* message, int* result) {
  WriteLogEntry(TextOf(message));
  if (result) *result = -1;  // no break into the debugger
  return 1;
}

void WINAPI TraceException(const char* label) {
  char note[1024];
  std::snprintf(note, sizeof note, "Exception inside %s().", TextOf(label).data());
}
