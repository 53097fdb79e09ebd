// The exports that set up, start, watch and stop file transfers.
#include "core/field_access.h"
#include "core/transfer_link.h"
#include "core/yield.h"
#include "platform/format.h"
#include "transfer/runtime/transfer_queue.h"

namespace {

using State = CommTransferState;
// The first of two steps to a field: together with &State::Protocol it names
// comm.transfer.Protocol for StoreField and ReadField.
constexpr auto kTransfer = &tagCOMCTL::transfer;

// Runs the body on the transfer fields, under their lock.
template <class Body>
auto WithTexts(HWND window, Body body) noexcept {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    // The lock ends when the body returns, so a body must hand back a value and not a reference
    // into the state. Get takes no record, so the lock is not one per window, and bodies should be
    // short.
    const ScopedLock lock(CLazyCriticalSection::Get());
    return body(comm.transfer);
  });
}

int CopyName(HWND window, std::string State::*name, char* buffer, int size) {
  return WithTexts(window, [&](State& state) { return CopyText(state.*name, buffer, size); });
}

// Takes the lock separately from CopyName, so a name may change between asking for its length and
// copying it.
int LengthOf(HWND window, std::string State::*name) {
  return WithTexts(window, [&](State& state) { return static_cast<int>((state.*name).size()); });
}

bool Request(HWND window, TransferDirection direction, const char* name) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    // The alive test comes first, so no owner is made for a record that is going away. The
    // temporary owner lasts until RequestTransfer has returned.
    return comm.IsAlive() && RequestTransfer(*AsTransferOwner(comm), direction, TextOf(name));
  });
}

}  // namespace

int WINAPI Upload(HWND window, const char* name) { return Request(window, kUpload, name); }

int WINAPI Download(HWND window, const char* name) { return Request(window, kDownload, name); }

// On success the caller gets a duplicate of the thread handle and must close it; the record keeps
// its own. Failure is INVALID_HANDLE_VALUE, not null, so a test against null does not find it.
void* WINAPI StartTransfer(void* window) {
  return WithRecord(static_cast<HWND>(window), [](tagCOMCTL& comm) {
    HANDLE thread = nullptr;
    const HANDLE self = GetCurrentProcess();
    // The order matters: the thread handle is read for duplication only after BeginTransfer has
    // succeeded.
    const bool hasStarted =
        comm.IsAlive() && BeginTransfer(*AsTransferOwner(comm)) &&
        DuplicateHandle(self, comm.transfer.thread.Handle(), self, &thread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return hasStarted ? thread : INVALID_HANDLE_VALUE;
  });
}

// Sets the flag and returns without waiting. A caller that needs the transfer to be over goes on
// to WaitUntilTransferIsFinished.
void WINAPI AbortTransfer(HWND window) { StoreField(window, kTransfer, &State::abort, 1); }

void WINAPI AbortCurrentFile(HWND window) { AbortTransfer(window); }

void WINAPI WaitUntilTransferIsFinished(HWND window) {
  WithRecord(window, [](tagCOMCTL& comm) {
    // Relies on the order of the status values: PW_TRANSFER_WAITING and those above it count as
    // unfinished. The loop also ends when MayWait or CommYield refuses, so a return does not prove
    // that the transfer is over; GetTransferStatus tells.
    while (comm.transfer.status >= PW_TRANSFER_WAITING && MayWait(comm) && CommYield(comm)) {
    }
  });
}

void WINAPI SetProtocol(HWND window, int protocol) { StoreField(window, kTransfer, &State::Protocol, protocol); }

int WINAPI GetProtocol(HWND window) { return ReadField(window, kTransfer, &State::Protocol); }

void WINAPI SetTransferDialogType(HWND window, int type) { StoreField(window, kTransfer, &State::dialogType, type); }

int WINAPI GetTransferDialogType(HWND window) { return ReadField(window, kTransfer, &State::dialogType); }

// A null parent brings back the default, because CommAsOwner then falls back on the parent of the
// comm window.
void WINAPI SetDialogParent(HWND window, HWND parent) {
  StoreField(window, &tagCOMCTL::identity, &CommIdentity::dialogParent, parent);
}

HWND WINAPI GetDialogParent(HWND window) {
  return ReadField(window, &tagCOMCTL::identity, &CommIdentity::dialogParent);
}

void WINAPI SetXferPath(HWND window, const char* folder) {
  // The name is a string that other threads may read, so it is replaced under the lock.
  WithTexts(window, [&](State& state) { state.XferPath = TextOf(folder); });
}

void WINAPI SetResumeMethod(HWND window, int method) { StoreField(window, kTransfer, &State::ResumeMethod, method); }

int WINAPI GetResumeMethod(HWND window) { return ReadField(window, kTransfer, &State::ResumeMethod); }

void WINAPI SetAutoZModem(HWND window, int on) { StoreField(window, kTransfer, &State::AutoZModem, on); }

int WINAPI GetAutoZModem(HWND window) { return ReadField(window, kTransfer, &State::AutoZModem); }

int WINAPI GetTransferStatus(HWND window) { return ReadField(window, kTransfer, &State::status); }

int WINAPI GetTransferType(HWND window) { return ReadField(window, kTransfer, &State::direction); }

long WINAPI GetTransferFileSize(HWND window) { return ReadField(window, kTransfer, &State::fileSize); }

// Size and progress are read in separate calls, so a percentage made from both may mix two
// moments.
long WINAPI GetTransferBytesTransferred(HWND window) { return ReadField(window, kTransfer, &State::bytesTransferred); }

int WINAPI GetSourceFilename(HWND window, char* buffer, int size) {
  return CopyName(window, &State::source, buffer, size);
}

int WINAPI GetSourceFilenameLength(HWND window) { return LengthOf(window, &State::source); }

void WINAPI SetDestFilename(HWND window, const char* name) {
  WithTexts(window, [&](State& state) { StoreDestination(state, TextOf(name)); });
}

int WINAPI GetDestFilename(HWND window, char* buffer, int size) {
  return CopyName(window, &State::destination, buffer, size);
}

int WINAPI GetDestFilenameLength(HWND window) { return LengthOf(window, &State::destination); }

int WINAPI GetTransferFilename(HWND, char*, int) { return 0; }

int WINAPI GetTransferFilenameLength(HWND) { return 0; }

std::string GetXferMessage(HWND window) {
  // Returns a copy made under the lock, so the caller's text stays as it is when the message
  // changes.
  return WithTexts(window, [](State& state) { return state.message; });
}
