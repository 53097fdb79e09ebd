// What the troubleshooter's three reports say.
#include "control/dialogs/troubleshoot_dialog.h"
#include "control/port_types.h"
#include "control/tapi/tapi_app.h"
#include "platform/format.h"
#include "platform/module.h"
#include "portwright.h"

namespace {

// The ports page tries COM1 to COM32 and does not list a port with a higher number.
constexpr int kHighestPort = 32;

// By the device's codes.
constexpr const char* kParityNames[] = {"None", "Odd", "Even", "Mark", "Space"};
// Indexed by the month less one, as SYSTEMTIME counts January as 1.
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Windows finds a module by its name in either case.
constexpr const char* kModuleNames[] = {"Portwright.ocx", "Tapi32.dll", "OlePro32.dll", "OleAut32.dll", "Msvbvm60.dll",
                                        "Msvbvm50.dll",   "MFC40.dll",  "MFC42.dll",    "MFC40D.dll",   "MFC42D.dll"};

// The blank line comes before the heading, so the first entry of a page has one above it too.
void BeginEntry(const CTroubleShootListDialog& page, std::string_view heading) {
  page.AddLine("");
  page.AddLine(heading, true);
}

// Each DWORD packs two 16-bit parts, high word first: 0x00060001 and 0x00020003 give 6.1.2.3.
std::string VersionLine(const std::string& path) {
  DWORD most = 0;
  DWORD least = 0;
  if (!GetFileVersion(path.c_str(), &most, &least)) return "    Version info not available";
  return Format("    Version: %d.%d.%d.%d", HIWORD(most), LOWORD(most), HIWORD(least), LOWORD(least));
}

// Needs a month from 1 to 12, or the name lookup leaves its table. 5 March 2024, 14:07 gives
// "05-Mar-24 02:07 PM", and 00:30 gives "12:30 AM". A year before 2000 loses 1900 instead, so 1999
// prints as 99.
std::string TimeLine(const SYSTEMTIME& time) {
  const int hour = time.wHour % 12 == 0 ? 12 : time.wHour % 12;  // noon and midnight are twelve on a clock
  return Format("    Created: %02d-%3s-%02d %02d:%02d %s", time.wDay, kMonthNames[time.wMonth - 1],
                time.wYear - (time.wYear < 2000 ? 1900 : 2000), hour, time.wMinute, time.wHour < 12 ? "AM" : "PM");
}

}  // namespace

void CTroubleShootDialog::FillPortsPage() const {
  for (int number = 1; number <= kHighestPort; ++number) {
    const std::string name = Format("COM%d", number);
    DCB defaults{};
    if (ConfiguredPortType(name, &defaults) != PortType_Serial) continue;
    // A parity code past the end of the five names is shown as "None": 2 gives "Even", but 7 falls
    // back to NOPARITY.
    const char* const parity = kParityNames[defaults.Parity <= SPACEPARITY ? defaults.Parity : NOPARITY];
    BeginEntry(*m_pPortsPage, name);
    m_pPortsPage->AddLine(Format("    Default speed: %lu bps", defaults.BaudRate));
    m_pPortsPage->AddLine(Format("    Default byte size: %d", defaults.ByteSize));
    m_pPortsPage->AddLine(Format("    Default parity: %s", parity));
  }
}

void CTroubleShootDialog::FillModemsPage() const {
  bool hasModem = false;
  for (DWORD device = 0; m_pTapiApp->FindNextDataModem(device); ++device) {
    hasModem = true;
    std::string name;
    std::string providerInfo;
    DWORD maximumRate = 0;
    // The modem has already been counted here, so one whose details cannot be read is left out
    // without the page claiming that no modems were found.
    if (!m_pTapiApp->GetModemName(device, name, providerInfo, maximumRate)) continue;
    BeginEntry(*m_pModemsPage, name);
    m_pModemsPage->AddLine("    " + providerInfo);
    m_pModemsPage->AddLine(Format("    Maximum speed: %lu Bps", maximumRate));
  }
  if (hasModem) return;
  m_pModemsPage->AddLine("");
  m_pModemsPage->AddLine("No modems were found.  You can configure modems using ");
  m_pModemsPage->AddLine("the Control Panel.");
}

void CTroubleShootDialog::FillModulesPage() const {
  for (const char* name : kModuleNames) {
    // GetModuleHandleA finds only what this process has already loaded, so the report loads no
    // library itself. It adds no reference either, so the handle must not be freed.
    if (const HMODULE module = GetModuleHandleA(name)) AddModuleInfo(name, module);
  }
}

void CTroubleShootDialog::AddModuleInfo(const char* heading, HMODULE module) const {
  BeginEntry(*m_pModulesPage, heading);
  const std::string path = ModulePath(module);
  // The version and the time are both read from the file by its path, so without one the entry
  // ends here.
  if (path.empty()) return m_pModulesPage->AddLine("     File not found.");
  m_pModulesPage->AddLine("    Location: " + path);
  m_pModulesPage->AddLine(VersionLine(path));
  // An unreadable time drops its line, whereas VersionLine puts a text in place of a missing
  // version.
  if (const auto written = GetFileTimes(path)) m_pModulesPage->AddLine(TimeLine(*written));
}

// When the file was last written, in UTC. That is when it was built, whereas it was created when it was installed.
std::optional<SYSTEMTIME> CTroubleShootDialog::GetFileTimes(const std::string& path) {
  // Asking for the attributes alone, and sharing both reading and writing, lets a module be opened
  // while it is in use.
  const UniqueHandle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  FILETIME written{};
  SYSTEMTIME time{};
  // Each step needs the result of the one before, and the first failure ends the chain with an
  // empty optional.
  if (!file || !GetFileTime(file.Get(), nullptr, nullptr, &written) || !FileTimeToSystemTime(&written, &time))
    return {};
  return time;
}
