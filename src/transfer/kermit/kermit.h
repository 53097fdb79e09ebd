// Basic Kermit: short packets, the one-character check, control prefixing and one packet in flight.
#pragma once

#include "transfer/transfer_record.h"

// Each returns 0 for success.
int KermitSend(_TRANSFER& transfer);
int KermitReceive(_TRANSFER& transfer);
