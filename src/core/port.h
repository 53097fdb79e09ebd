// Opening and closing the port.
#pragma once

#include "core/comm_record.h"

// After a failure the reason is in GetLastError.
bool OpenCommPort(tagCOMCTL& comm);

// Ends a transfer, the workers and every pending operation, and then closes the handle.
void CloseCommPort(tagCOMCTL& comm);

// The same after dropping DTR, which hangs up a modem.
void DropLineAndClose(tagCOMCTL& comm);
