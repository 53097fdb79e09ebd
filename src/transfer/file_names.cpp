#include "transfer/file_names.h"

#include <algorithm>
#include <array>

#include "platform/format.h"

namespace {

constexpr std::array<std::string_view, 7> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
constexpr std::string_view kDeviceDigits = "0123456789\xB9\xB2\xB3";  // Windows takes the superscripts too

// Windows finds a device in every folder, whatever the extension and with any blanks before it.
bool NamesDevice(std::string_view part) {
  std::string stem(part.substr(0, part.find('.')));
  stem.erase(stem.find_last_not_of(' ') + 1);
  for (char& letter : stem) {
    if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
  }
  const bool isNumbered = stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
                          kDeviceDigits.find(stem.back()) != std::string_view::npos;
  return isNumbered || std::ranges::find(kDevices, stem) != kDevices.end();
}

}  // namespace

bool IsSafeSenderName(std::string_view name) {
  const auto isForbidden = [](unsigned char byte) { return byte < ' ' || byte == '\\' || byte == ':'; };
  return !name.starts_with('/') && name.find("..") == std::string_view::npos &&
         std::ranges::none_of(name, isForbidden) && std::ranges::none_of(Split(name, '/'), NamesDevice);
}

std::string MakeTransferPath(std::string_view folder, std::string_view name) {
  if (name.empty() || folder.empty() || name.find('\\') != std::string_view::npos) return std::string(name);
  return std::string(folder).append(folder.ends_with('\\') ? "" : "\\").append(name);
}

void xfStripPath(std::string& name) {
  size_t last = name.rfind('\\');
  if (last == std::string::npos) last = name.rfind(':');
  if (last != std::string::npos) name.erase(0, last + 1);
}
