// A project file, which has one section. A name without a folder means a file in the Windows folder. A path too long
// for the system is one that is not found: reading it gives the fallbacks, and writing fails.
#pragma once

#include <string>
#include <utility>

class CProfileFile {
 public:
  explicit CProfileFile(std::string path) : m_szPath(std::move(path)) {}

  // At most 255 characters.
  std::string GetString(const char* key, const char* fallback) const;
  int GetInt(const char* key, int fallback) const;

  // After false the reason is in GetLastError. A null text removes the key. Line breaks are dropped from a text, and
  // what GetString would not read back.
  bool WriteString(const char* key, const char* text) const;
  bool WriteInt(const char* key, int number) const;

 private:
  bool IsOpenable() const;

  const std::string m_szPath;
};
