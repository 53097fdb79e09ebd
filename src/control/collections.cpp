#include "control/collections.h"

#include <atomic>

#include "control/port_types.h"
#include "control/tapi/tapi_app.h"
#include "platform/format.h"
#include "platform/log.h"

namespace {

constexpr DWORD kListLife = 2000;
constexpr int kHighestPossiblePort = 128;
constexpr int kHighestUsualPort = 4;

// Asking about a port is slow, so only the first list of the process looks at all of them.
std::atomic<int> g_nHighestPort = 0;

}  // namespace

void CCommPort::Refresh(const CTapiApp& tapi) {
  if (m_dwLastRefresh != 0 && GetTickCount() - m_dwLastRefresh < kListLife) return;
  m_dwLastRefresh = GetTickCount();
  m_names.clear();
  Traced("CComm::PortAddPorts", [&] { AddPorts(); });
  Traced("CComm::PortAddModems", [&] { AddModems(tapi); });
}

void CCommPort::AddPorts() {
  int highest = g_nHighestPort;
  for (int number = highest ? highest : kHighestPossiblePort; number >= 1; --number) {
    const std::string name = Format("COM%d", number);
    if (!IsSerialPortName(name)) continue;
    m_names.push_back(name);
    if (!highest) highest = number;
  }
  g_nHighestPort = highest ? highest : kHighestUsualPort;
}

void CCommPort::AddModems(const CTapiApp& tapi) {
  for (const std::string& name : tapi.GetDataModemNames()) m_names.push_back(name);
}

void CCommPort::FillComboBox(HWND combo) const {
  for (const std::string& name : m_names) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

void CTapiLocation::Fill(const CTapiApp& tapi) {
  if (m_bFilled) return;
  const auto locations = tapi.GetLocationEntries();
  if (!locations) return;
  m_names.clear();
  for (const DialingLocation& location : *locations) m_names.push_back(location.name);
  m_bFilled = true;
}
