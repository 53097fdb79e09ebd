#include "control/profile_file.h"

#include <windows.h>

#include <string>

namespace {

constexpr char kSection[] = "Comm";

}  // namespace

std::string CProfileFile::GetString(const char* key, const char* fallback) const {
  char text[256] = "";
  GetPrivateProfileStringA(kSection, key, fallback, text, sizeof text, m_szPath.c_str());
  return text;
}

int CProfileFile::GetInt(const char* key, int fallback) const {
  return static_cast<int>(GetPrivateProfileIntA(kSection, key, fallback, m_szPath.c_str()));
}

bool CProfileFile::WriteString(const char* key, const char* text) const {
  if (!text) return WritePrivateProfileStringA(kSection, key, nullptr, m_szPath.c_str());
  // A line break would end the value there, and what follows it would be read as keys and sections of their own.
  std::string value = text;
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  return WritePrivateProfileStringA(kSection, key, value.c_str(), m_szPath.c_str());
}

bool CProfileFile::WriteInt(const char* key, int number) const {
  return WriteString(key, std::to_string(number).c_str());
}
