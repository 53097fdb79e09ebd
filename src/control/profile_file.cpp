#include "control/profile_file.h"

#include <windows.h>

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
  return WritePrivateProfileStringA(kSection, key, text, m_szPath.c_str());
}

bool CProfileFile::WriteInt(const char* key, int number) const {
  return WriteString(key, std::to_string(number).c_str());
}
