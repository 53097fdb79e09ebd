#include "rig/test_files.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "rig/cable.h"

namespace {

constexpr char kLogPath[] = "C:\\windows\\tracely.txt";

}  // namespace

std::string WindowsPathOf(std::string linuxPath) {
  std::ranges::replace(linuxPath, '/', '\\');
  return "Z:" + linuxPath;
}

std::string ProjectPath(std::string_view relative) {
  return WindowsPathOf(RigVariable("PORTWRIGHT_ROOT").append("/").append(relative));
}

std::string ReadWholeFile(const std::string& path) {
  std::ostringstream contents;
  contents << std::ifstream(path, std::ios::binary).rdbuf();
  return contents.str();
}

void WriteWholeFile(const std::string& path, std::string_view contents) {
  if (!(std::ofstream(path, std::ios::binary) << contents << std::flush))
    throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadLog() { return ReadWholeFile(kLogPath); }

void DeleteLog() { DeleteFileA(kLogPath); }

std::string RandomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

TempFolder::TempFolder() {
  static int count = 0;
  m_linuxPath = RigVariable("PORTWRIGHT_SANDBOX") + "/folder" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++count);
  if (!CreateDirectoryA(Path().c_str(), nullptr)) throw std::runtime_error("cannot make " + m_linuxPath);
}

std::string TempFolder::LinuxPath(std::string_view name) const {
  return name.empty() ? m_linuxPath : (m_linuxPath + "/").append(name);
}

void SaveScreenshot(const std::string& name) {
  DispatchMessagesFor(200);  // Wine draws into a buffer of its own and shows it when the thread is idle
  RunShell("cd \"$PORTWRIGHT_ROOT/build\" && mkdir -p screenshots && import -window root -trim +repage screenshots/" +
           name + ".png");
}
