/*
 * Swaps the serial, file and clock functions that the module under test imports for lambdas that
 * mix real results with simulated ones. The constructor fills in a DCB and then installs the hooks
 * group by group. Each lambda works on the object's own members, so a test changes an atomic and
 * the next hooked call acts on it. m_lock guards the DCB and the list of escapes; the other shared
 * values are atomics.
 */
#include "rig/fake_device.h"

#include <string_view>

namespace {

// Looked up before anything is replaced.
const auto realCreateFile = REAL_KERNEL_FUNCTION(CreateFileA);
const auto realClearCommError = REAL_KERNEL_FUNCTION(ClearCommError);
const auto realReadFile = REAL_KERNEL_FUNCTION(ReadFile);
const auto realWriteFile = REAL_KERNEL_FUNCTION(WriteFile);
const auto realWaitCommEvent = REAL_KERNEL_FUNCTION(WaitCommEvent);
const auto realSetCommState = REAL_KERNEL_FUNCTION(SetCommState);
const auto realGetCommState = REAL_KERNEL_FUNCTION(GetCommState);
const auto realGetTickCount = REAL_KERNEL_FUNCTION(GetTickCount);

}  // namespace

FakeDevice::FakeDevice() {
  m_state.DCBlength = sizeof m_state;
  m_state.BaudRate = 1200;
  m_state.ByteSize = 7;
  m_state.Parity = EVENPARITY;
  HookOpening();
  HookState();
  HookLines();
  HookData();
}

DCB FakeDevice::State() const {
  const ScopedLock lock(m_lock);
  return m_state;
}

std::vector<DWORD> FakeDevice::Escapes() const {
  const ScopedLock lock(m_lock);
  return m_escapes;
}

// ReadFile and WriteFile are hooked for whatever the module opens, so disk files are let through
// here. The last error is set just before the return, and callers give up at once to leave it
// intact.
bool FakeDevice::Fails(HANDLE handle) {
  if (!isUnplugged || GetFileType(handle) == FILE_TYPE_DISK) return false;
  ++failedCalls;
  SetLastError(ERROR_DEVICE_NOT_CONNECTED);
  return true;
}

// Dropping DTR can clear MS_RLSD_ON, but raising it again does not bring the carrier back;
// something else has to set that bit.
void FakeDevice::SetDtr(bool on) {
  dtr = on;
  if (!on && dtrHangsUp) lines &= ~MS_RLSD_ON;
}

void FakeDevice::HookOpening() {
  m_hooks.push_back(HOOK_IMPORT(CreateFileA, [this](const char* path, auto... rest) {
    // Being unplugged wins over openError. Zero means no simulated failure, and paths without the
    // device prefix reach Windows in either case.
    const DWORD error = isUnplugged ? ERROR_FILE_NOT_FOUND : openError.load();
    if (error == 0 || !std::string_view(path).starts_with("\\\\.\\")) return realCreateFile(path, rest...);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }));
  m_hooks.push_back(HOOK_IMPORT(SetupComm, [this](HANDLE, DWORD in, DWORD out) {
    inQueueSize = in;
    outQueueSize = out;
    return TRUE;
  }));
}

void FakeDevice::HookState() {
  m_hooks.push_back(HOOK_IMPORT(GetCommState, [this](HANDLE port, DCB* state) {
    // The real call still decides whether the handle is usable; what it filled in is then replaced
    // by the remembered DCB.
    if (Fails(port) || !realGetCommState(port, state)) return false;
    *state = State();
    return true;
  }));
  m_hooks.push_back(HOOK_IMPORT(SetCommState, [this](HANDLE port, DCB* state) {
    if (Fails(port) || refusesState) return false;
    const ScopedLock lock(m_lock);
    m_state = *state;
    // Handshake modes count as on too, since only the DISABLE values give false.
    SetDtr(state->fDtrControl != DTR_CONTROL_DISABLE);
    rts = state->fRtsControl != RTS_CONTROL_DISABLE;
    realSetCommState(port, state);
    return true;
  }));
}

void FakeDevice::HookLines() {
  m_hooks.push_back(HOOK_IMPORT(GetCommModemStatus, [this](HANDLE port, DWORD* status) {
    if (Fails(port)) return false;
    *status = lines;
    return true;
  }));
  m_hooks.push_back(HOOK_IMPORT(EscapeCommFunction, [this](HANDLE port, DWORD function) {
    if (Fails(port)) return false;
    const ScopedLock lock(m_lock);
    m_escapes.push_back(function);
    if (function == SETDTR || function == CLRDTR) SetDtr(function == SETDTR);
    if (function == SETRTS || function == CLRRTS) rts = function == SETRTS;
    return true;
  }));
  // An assignment yields the new value, so this returns true, and the negation below makes
  // clearing report success as well.
  m_hooks.push_back(HOOK_IMPORT(SetCommBreak, [this](HANDLE) { return isBreaking = true; }));
  m_hooks.push_back(HOOK_IMPORT(ClearCommBreak, [this](HANDLE) { return !(isBreaking = false); }));
}

void FakeDevice::HookData() {
  m_hooks.push_back(HOOK_IMPORT(ClearCommError, [this](HANDLE port, DWORD* flags, COMSTAT* status) {
    if (Fails(port) || !realClearCommError(port, flags, status)) return false;
    // Errors are handed over once: with CE_FRAME stored, the first call reports it and the next
    // reports 0. Without a flags pointer they stay for a later call.
    if (flags) *flags = errors.exchange(0);
    return true;
  }));
  m_hooks.push_back(
      HOOK_IMPORT(ReadFile, [this](HANDLE file, auto... rest) { return !Fails(file) && realReadFile(file, rest...); }));
  m_hooks.push_back(
      HOOK_IMPORT(WriteFile, [this](HANDLE file, const void* data, DWORD size, DWORD* written, OVERLAPPED* overlapped) {
        // Held output becomes a real write of zero bytes, while disk files are still written in
        // full.
        const bool isHeld = holdsOutput && GetFileType(file) != FILE_TYPE_DISK;
        return !Fails(file) && realWriteFile(file, data, isHeld ? 0 : size, written, overlapped);
      }));
  m_hooks.push_back(HOOK_IMPORT(WaitCommEvent, [this](HANDLE port, auto... rest) {
    if (Fails(port)) return FALSE;
    const BOOL isDone = realWaitCommEvent(port, rest...);
    // Adds 1 or 0. The error has to be read straight after the real call, before anything can
    // overwrite it.
    pendingWaits += !isDone && GetLastError() == ERROR_IO_PENDING;
    return isDone;
  }));
}

// m_offset is declared before m_hook, so it exists before the first hooked call and until the hook
// is gone.
FakeClock::FakeClock() : m_hook(HOOK_IMPORT(GetTickCount, [this] { return realGetTickCount() + m_offset; })) {}

// Unsigned wrap-around lets the clock go back too: with a real count of 1000 and a tick of 400 the
// offset is 2^32 - 600, and adding 1000 gives 400 again.
void FakeClock::SetTo(DWORD tick) { m_offset = tick - realGetTickCount(); }

DWORD FakeClock::Now() const { return realGetTickCount() + m_offset; }
