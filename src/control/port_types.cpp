#include "control/port_types.h"

std::optional<PortType> ConfiguredPortType(const std::string& name, DCB* defaults) {
  COMMCONFIG config{};
  DWORD size = config.dwSize = sizeof config;
  if (!GetDefaultCommConfigA(name.c_str(), &config, &size)) return {};
  if (defaults) *defaults = config.dcb;
  switch (config.dwProviderSubType) {
    case PST_RS232:
    case PST_RS422:
    case PST_RS423:
    case PST_RS449:
      return PortType_Serial;
    case PST_MODEM:
      return PortType_Modem;
    default:
      return PortType_Unknown;
  }
}
