// What kind of device a port's name stands for.
#pragma once

#include <optional>
#include <string>

#include "portwright_control.h"

// Nothing when Windows has no configuration for the name, or one too large to be a plain port's.
std::optional<PortType> ConfiguredPortType(const std::string& name, DCB* defaults = nullptr);

inline bool IsSerialPortName(const std::string& name) { return ConfiguredPortType(name) == PortType_Serial; }
