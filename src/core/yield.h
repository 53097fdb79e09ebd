// Waiting without hanging the host's window.
#pragma once

#include "core/comm_record.h"

// One step of a wait: any of the host's handlers may run inside it. False when the object is gone.
bool CommYield(tagCOMCTL& comm);

// False when every wait has to end.
inline bool MayWait(const tagCOMCTL& comm) { return comm.IsAlive() && !comm.events.ShutDown; }

// False when the pause was cut short.
bool Pause(tagCOMCTL& comm, DWORD milliseconds);
