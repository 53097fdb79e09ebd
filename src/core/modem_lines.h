// The port's control and status lines. On a closed port nothing is switched and every line is off.
#pragma once

#include "core/comm_record.h"

// These two leave the stored settings alone.
void SwitchDtrLine(const tagCOMCTL& comm, bool on);
void SwitchRtsLine(const tagCOMCTL& comm, bool on);
void SwitchBreak(const tagCOMCTL& comm, bool on);

// Stores the setting, applies it and switches the line.
void ChangeDtrSetting(tagCOMCTL& comm, int on);

// `line` is MS_CTS_ON or one of its kind.
bool IsLineOn(const tagCOMCTL& comm, DWORD line);
