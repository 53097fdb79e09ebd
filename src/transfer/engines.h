#pragma once

#include "transfer/transfer_record.h"

// Runs the engine of the record's protocol in the record's direction. 0 for success; an unknown protocol or direction
// fails.
int RunEngine(_TRANSFER& transfer);
