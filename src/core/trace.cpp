/*
 * Writes a comm object's traffic and messages to the log, mostly under switches that the host sets
 * through the exports. The library and the exports that take a record share TraceRead and
 * TraceWritten, so the same switches govern both. TracelyMsg stands apart and consults no switch.
 */
#include "core/trace.h"

#include <oleauto.h>

#include "platform/log.h"
#include "platform/text.h"

namespace {

constexpr size_t kLongestFormattedEntry = 1024;

void TraceBytes(const tagCOMCTL& comm, const char* verb, std::string_view data) {
  // Empty data leaves no entry, so a read that brought nothing does not show.
  if (!data.empty()) WriteLogEntry(Format("%s %s %u bytes: ", comm.identity.objectName, verb, data.size()), data);
}

// Null means that the entry has no data, which stays distinct from data of length 0.
std::optional<std::string_view> OptionalData(const char* data, int length) {
  return data ? std::optional(BytesOf(data, length)) : std::nullopt;
}

// The flags are atomic, so a switch may change while another thread tests it.
bool StoreSwitch(HWND window, std::atomic<int> CommTracelyFlags::*flag, int on) {
  return WithRecord(window, [&](tagCOMCTL& comm) {
    comm.tracely.*flag = on;
    return true;
  });
}

}  // namespace

void TraceRead(const tagCOMCTL& comm, std::string_view data) {
  // While secretReaders is not zero, what is read stays out of the log even with the switch on.
  if (comm.tracely.TracelyInput && !comm.io.secretReaders) TraceBytes(comm, "reads", data);
}

void TraceWritten(const tagCOMCTL& comm, std::string_view data) {
  if (comm.tracely.TracelyOutput) TraceBytes(comm, "writes", data);
}

void TraceTransfer(const tagCOMCTL& comm, std::string_view text, std::optional<std::string_view> data) {
  if (comm.tracely.TracelyTransfer) WriteLogEntry(text, data);
}

int WINAPI SetTracelyInput(HWND window, int on) { return StoreSwitch(window, &CommTracelyFlags::TracelyInput, on); }

int WINAPI SetTracelyOutput(HWND window, int on) { return StoreSwitch(window, &CommTracelyFlags::TracelyOutput, on); }

int WINAPI SetTracelyTransfer(HWND window, int on) {
  return StoreSwitch(window, &CommTracelyFlags::TracelyTransfer, on);
}

void WINAPI TracelyMsg(HWND window, int /*kind*/, const char* text, const char* data, int length) {
  WithoutThrowing([&] {
    // A handle that is no window at all, such as null, still gets its entry; a window that exists
    // but has no record does not.
    if (!IsWindow(window) || FindRecord(window)) WriteLogEntry(TextOf(text), OptionalData(data, length));
  });
}

void WINAPI TracelyMsg(HWND window, int kind, const char* text, wchar_t* data) {
  // SysStringLen gives the length, so embedded nulls are kept and a null string counts as empty.
  // The converted text must stay in this local, because the call below points into it. Without a
  // conversion the text is logged with no data.
  const auto ansi = WithoutThrowing([&] { return std::optional(ToAnsi({data, SysStringLen(data)})); });
  TracelyMsg(window, kind, text, ansi ? ansi->data() : nullptr, ansi ? static_cast<int>(ansi->size()) : 0);
}

void WINAPIV TracelyTransfer(HWND window, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  WithRecord(window, [&](tagCOMCTL& comm) {
    // Tested before formatting, so a disabled trace costs no formatting. The return leaves only
    // the lambda, and va_end still runs.
    if (!comm.tracely.TracelyTransfer || !format) return;
    // Formats in full and then cuts: 1500 characters become the first 1024, while shorter text
    // stays whole.
    WriteLogEntry(FormatList(format, arguments).substr(0, kLongestFormattedEntry));
  });
  va_end(arguments);
}

void WINAPI TracelyTransfer(HWND window, const char* text, const char* data, int length) {
  WithRecord(window, [&](tagCOMCTL& comm) { TraceTransfer(comm, TextOf(text), OptionalData(data, length)); });
}

void WINAPI TracelyReadBytes(tagCOMCTL* record, const char* data, int length) {
  WithRecord(record, [&](tagCOMCTL& comm) { TraceRead(comm, BytesOf(data, length)); });
}

void WINAPI TracelyWriteBytes(tagCOMCTL* record, const char* data, int length) {
  WithRecord(record, [&](tagCOMCTL& comm) { TraceWritten(comm, BytesOf(data, length)); });
}
