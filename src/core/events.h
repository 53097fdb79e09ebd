// Noticing what happens on the port, and telling the host. The host's handler runs inside most of these.
#pragma once

#include "core/comm_record.h"

// Starts the monitor or the polling timer unless one runs. False for a closed port.
bool StartCommNotify(tagCOMCTL& comm);
void StopPolling(tagCOMCTL& comm);

// One look at the port.
void OnCommTimer(tagCOMCTL& comm);

// For any thread. Returns when the host has handled the event, or the calling worker has been asked to stop.
void NotifyCommEvent(tagCOMCTL& comm, int code);

// Reads and clears the port's error flags and raises an event for each. The status is zero when it cannot be read.
bool CheckCommErrors(tagCOMCTL& comm, COMSTAT& status);
void ReportCommErrors(tagCOMCTL& comm);
// Follows each read, send and threshold event.
void RearmThresholds(tagCOMCTL& comm);

inline bool ReceivesAutomatically(int autoProcess) {
  return autoProcess == PW_AUTO_RECEIVE || autoProcess == PW_AUTO_BOTH;
}

inline bool SendsKeys(int autoProcess) { return autoProcess == PW_AUTO_KEYS || autoProcess == PW_AUTO_BOTH; }
