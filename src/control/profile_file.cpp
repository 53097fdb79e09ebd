#include "control/profile_file.h"

#include <windows.h>

#include <string>

#include "platform/text.h"

namespace {

constexpr char kSection[] = "Comm";
constexpr size_t kLongestValue = 255;

// The start of a text that GetString reads back whole, without half a character at its end.
size_t ReadableLength(const std::string& text) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + (IsDBCSLeadByte(text[end]) && end + 1 < text.size() ? 2 : 1);
    if (next > kLongestValue) break;
    end = next;
  }
  return end;
}

}  // namespace

// The system's profile functions take no longer path, and some fail inside on one far longer. They count its characters
// once they have converted it from the ANSI code page, where one character may take two bytes.
bool CProfileFile::IsOpenable() const { return ToWide(m_szPath).size() < MAX_PATH; }

std::string CProfileFile::GetString(const char* key, const char* fallback) const {
  if (!IsOpenable()) return fallback;
  char text[kLongestValue + 1] = "";
  GetPrivateProfileStringA(kSection, key, fallback, text, sizeof text, m_szPath.c_str());
  return text;
}

int CProfileFile::GetInt(const char* key, int fallback) const {
  if (!IsOpenable()) return fallback;
  return static_cast<int>(GetPrivateProfileIntA(kSection, key, fallback, m_szPath.c_str()));
}

bool CProfileFile::WriteString(const char* key, const char* text) const {
  if (!IsOpenable()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (!text) return WritePrivateProfileStringA(kSection, key, nullptr, m_szPath.c_str());
  // A line break would end the value there, and what follows it would be read as keys and sections of their own.
  std::string value = text;
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  // No more is read back, and the system may drop a much longer value while it reports success.
  value.resize(ReadableLength(value));
  return WritePrivateProfileStringA(kSection, key, value.c_str(), m_szPath.c_str());
}

bool CProfileFile::WriteInt(const char* key, int number) const {
  return WriteString(key, std::to_string(number).c_str());
}
