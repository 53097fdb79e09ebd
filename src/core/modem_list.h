// MODEM.LST: one modem a line, with its name before the first tab.
#pragma once

#include "platform/handle.h"

inline constexpr int kModemLineSize = 200;

// Empty when there is none beside the library, beside the host, in the Windows folder or in the System folder.
UniqueHandle OpenModemList();
