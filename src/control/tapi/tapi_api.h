// The Telephony API, with the structures of version 2.0.
#pragma once

#include <windows.h>

#define TAPI_CURRENT_VERSION 0x00020000
#include <tapi.h>
