// Turns the comm object's event codes into the control's events.
#include <algorithm>
#include <span>

#include "control/kel_comm_ctl.h"
#include "core/events.h"

namespace {

using Events = CProxy_IKelCommEvents;

// Ties a code to its name in the log and to the host's event. A null `fire` marks a code that has
// no event of its own.
struct EventRow {
  int code;
  const char* logName;
  void (Events::*fire)() = nullptr;
};

// The error rows leave `fire` null: the host hears of them through OnComm alone, and they are
// still logged.
constexpr EventRow kCommEvents[] = {
    {PW_EVENT_SEND, "Send", &Events::Fire_Send},
    {PW_EVENT_RECEIVE, "Receive", &Events::Fire_Receive},
    {PW_EVENT_CTS, "CTSChanged", &Events::Fire_CTSChanged},
    {PW_EVENT_DSR, "DSRChanged", &Events::Fire_DSRChanged},
    {PW_EVENT_CARRIER, "CarrierChanged", &Events::Fire_CarrierChanged},
    {PW_EVENT_RING, "Ring", &Events::Fire_Ring},
    {PW_EVENT_LOOKUP, "Lookup", &Events::Fire_LookUp},
    {PW_EVENT_NEW_CONNECTION, "NewConnection", &Events::Fire_NewConnection},
    {PW_ERROR_BREAK, "Break Error"},
    {PW_ERROR_CTS_TIMEOUT, "CTS Time Out Error"},
    {PW_ERROR_DSR_TIMEOUT, "DSR Time Out Error"},
    {PW_ERROR_FRAMING, "Framing Error"},
    {PW_ERROR_INPUT_TIMEOUT, "Input Time Out Error"},
    {PW_ERROR_OVERRUN, "Data Overrun Error"},
    {PW_ERROR_CARRIER_TIMEOUT, "Carrier Time Out Error"},
    {PW_ERROR_RECEIVE_OVERFLOW, "Receive Buffer Overflow Error"},
    {PW_ERROR_PARITY, "Parity Receive Error"},
    {PW_ERROR_TRANSMIT_FULL, "Transmit Buffer Full Error"},
};

// Keyed by transfer status, not by event code, so it must stay apart from kCommEvents. Two
// statuses, a failure and an abort under way, raise the same AbortFileTransfer.
constexpr EventRow kTransferEvents[] = {
    {TransferStatus_Failure, "AbortFileTransfer", &Events::Fire_AbortFileTransfer},
    {TransferStatus_Success, "FinishFileTransfer", &Events::Fire_FinishFileTransfer},
    {TransferStatus_WaitForFile, "WaitForFile", &Events::Fire_WaitForFile},
    {TransferStatus_Prepare, "PrepareFile", &Events::Fire_PrepareFile},
    {TransferStatus_Starting, "StartFile", &Events::Fire_StartFile},
    {TransferStatus_Transfering, "TransferBlock", &Events::Fire_TransferBlock},
    {TransferStatus_FileAbort, "AbortFile", &Events::Fire_AbortFile},
    {TransferStatus_TransferAborting, "AbortFileTransfer", &Events::Fire_AbortFileTransfer},
    {TransferStatus_EndOfFile, "FinishFile", &Events::Fire_FinishFile},
};

// The result points into the table itself, so it stays valid while handlers run, as both tables
// are constants. It is null for a code without a row.
const EventRow* FindRow(std::span<const EventRow> table, int code) {
  const auto row = std::ranges::find(table, code, &EventRow::code);
  return row == table.end() ? nullptr : &*row;
}

}  // namespace

int CALLBACK CKelCommCtl::OnCommEvent(HWND window, int /*controlId*/, int /*code*/) {
  WithRecord(window, [&](tagCOMCTL& comm) {
    // The cast gives null when the record's owner is not this kind of control, and the event is
    // then dropped.
    if (auto* control = dynamic_cast<CKelCommCtl*>(comm.identity.owner)) control->DispatchCommEvent(window);
  });
  return 0;
}

void CKelCommCtl::DispatchCommEvent(HWND window) {
  // A handler may release the host's last reference, and the lines after each event still use the
  // members.
  const ComPtr<IKelComm> keepAlive(this);
  const int code = GetLastCommEvent(window);
  // The transfer status is read before OnComm, not after it: that handler may start the next transfer, which changes
  // the status, and the host would then hear of a step that this event does not report and miss the one that it does.
  const EventRow* row =
      code == PW_EVENT_TRANSFER ? FindRow(kTransferEvents, GetTransferStatus(window)) : FindRow(kCommEvents, code);
  // OnComm comes before the specific event, and also for a code that has no row.
  if (!m_properties.IgnoreOnComm) m_fire.Fire_OnComm();
  if (!row) return;

  // The log gets its line before the handler runs, so whatever the handler logs follows it. CTS is
  // the exception: its line comes after the handler.
  if (code != PW_EVENT_CTS) LogEvent(row->logName);
  if (row->fire) (m_fire.*row->fire)();
  if (code == PW_EVENT_CTS) LogEvent(row->logName);
  // Runs last, so that the bars show the connection as the handlers left it.
  if (code == PW_EVENT_CARRIER) UpdateStatus();
}

void CKelCommCtl::NotifyEvent(int code) {
  WithRecord(GetCommWindow(), [&](tagCOMCTL& comm) { NotifyCommEvent(comm, code); });
}

// The code given here goes unused, as DispatchCommEvent asks the window for its last event.
void CKelCommCtl::OnCommEventMessage(HWND window, int code) { OnCommEvent(window, 0, code); }

void CKelCommCtl::OnLookUpEnded(std::string_view captured) {
  // Stored before the event is raised, so that the host's handler can already read the captured
  // text.
  m_properties.LookUpInput = Bstr(captured);
  LogEvent("LookUp");
  NotifyEvent(PW_EVENT_LOOKUP);
}
