#pragma once

#include <string>
#include <string_view>

// Wine's drive Z: is the machine's root folder.
std::string WindowsPathOf(std::string linuxPath);
// A Windows path below the project's root.
std::string ProjectPath(std::string_view relative);

// Empty when the file is missing.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view contents);
bool FileExists(const std::string& path);

// The diagnostic log.
std::string ReadLog();
void DeleteLog();

std::string RandomBytes(size_t count, unsigned seed = 1);

// A new folder that both the library and a Linux peer can reach. It goes with the sandbox.
class TempFolder {
 public:
  TempFolder();

  std::string Path(std::string_view name = "") const { return WindowsPathOf(LinuxPath(name)); }
  std::string LinuxPath(std::string_view name = "") const;

 private:
  std::string m_linuxPath;
};

// Saves the screen as build/screenshots/NAME.png, for a person to look at.
void SaveScreenshot(const std::string& name);
