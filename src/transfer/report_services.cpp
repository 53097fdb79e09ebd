// The services that ask the comm object, and report to it, to the progress dialog and to the log.
#include <algorithm>
#include <array>

#include "platform/format.h"
#include "platform/scope.h"
#include "resources/transfer_ids.h"
#include "transfer/environment.h"
#include "transfer/services.h"

namespace {

using LogKind = TransferEnvironment::LogKind;

// Indexed by the protocol number, so the order matters: 6 is Kermit.
constexpr std::array XferProtocolNames = {"XModem",   "XModem CRC", "XModem 1K", "YModem",
                                          "YModem-G", "ZModem",     "Kermit",    "Compuserve B+"};
constexpr int kMadeUpNames = 1000;

const char* ProtocolName(int protocol) {
  // The cast turns a negative number into a huge one, so a single comparison rejects both ends: -1
  // gives "unknown", as 8 does.
  return static_cast<size_t>(protocol) < XferProtocolNames.size() ? XferProtocolNames[protocol] : "unknown";
}

intptr_t Ask(_TRANSFER& transfer, XferCallbackCode code) { return transfer.environment.Notify(code, 0); }

void ReportCount(_TRANSFER& transfer, XferCallbackCode code, int64_t count) {
  // Capped before the cast, so a larger count is reported as kLargestFile.
  transfer.environment.Notify(code, static_cast<intptr_t>(std::min(count, kLargestFile)));
}

std::string BytesText(int64_t count) { return std::to_string(count) + " bytes"; }

// The host gets pointers to the caller's own strings and may rewrite both. The structure holding
// them lives on the stack, so the pointers are good only during the call. The figures of the
// previous file are zeroed before the host is asked.
void ExchangeNames(_TRANSFER& transfer, std::string& source, std::string& destination) {
  transfer.ProgressBytes = transfer.totalSize = 0;
  XferFileNames names{&source, &destination};
  transfer.environment.Notify(kXferNextFile, reinterpret_cast<intptr_t>(&names));
}

void ShowCaption(_TRANSFER& transfer, const char* verb, const std::string& name) {
  transfer.environment.ShowCaption(Format("%s %s (%s)", verb, name.c_str(), ProtocolName(transfer.protocol)));
}

void LogNames(_TRANSFER& transfer, const std::string& source, const std::string& destination) {
  xfLog(transfer, "Source file=" + source);
  xfLog(transfer, "Destination file=" + destination);
}

}  // namespace

int xfGetProtocol(_TRANSFER& transfer) {
  const auto protocol = static_cast<int>(Ask(transfer, kXferProtocol));
  xfLogProtocol(transfer, protocol);
  return protocol;
}

int xfGetDirection(_TRANSFER& transfer) { return static_cast<int>(Ask(transfer, kXferDirection)); }

int xfGetDialogType(_TRANSFER& transfer) { return static_cast<int>(Ask(transfer, kXferDialogType)); }

intptr_t xfGetDialogParent(_TRANSFER& transfer) { return Ask(transfer, kXferDialogParent); }

bool xfIsResumeWanted(_TRANSFER& transfer) { return transfer.environment.IsResumeWanted(); }

void xfLogProtocol(_TRANSFER& transfer, int protocol) {
  xfLog(transfer, Format("Transfer protocol is %s", ProtocolName(protocol)));
}

// A source that is still empty on return means that no file is left to send.
void xfBeginSendFile(_TRANSFER& transfer, std::string& source, std::string& destination) {
  // The host's handler may queue a name while it is being told that none is left.
  do {
    ExchangeNames(transfer, source, destination);
  } while (source.empty() && xfFilesLeft(transfer) > 0);
  // Done after the exchange, since the host may have filled in the destination with folders.
  xfStripPath(destination);
  ShowCaption(transfer, "Sending", source);
  LogNames(transfer, source, destination);
}

// Settles the name with the host. An empty destination on return means that no file may be
// created.
void xfBeginReceiveFile(_TRANSFER& transfer, std::string& name, std::string& destination) {
  if (name.empty()) {
    // Both names become the same full path, or both stay empty when no free name is found.
    destination = name = xfUniqueFilename(transfer);
  } else {
    destination = MakeTransferPath(transfer.environment.XferPath(), name);
  }
  ExchangeNames(transfer, name, destination);
  // The host has not had its say about the name, so no file may be emptied under it.
  if (!xfIsPortOpen(transfer)) destination.clear();
  ShowCaption(transfer, "Receiving", destination);
  LogNames(transfer, name, destination);
}

// Tries UNTITLED.000 to UNTITLED.999 and takes the first without an existing file: with 000 and
// 001 present, it gives 002. The name is only found free, not reserved.
std::string xfUniqueFilename(_TRANSFER& transfer) {
  const std::string folder = transfer.environment.XferPath();
  std::string path;
  for (int number = 0; number < kMadeUpNames; ++number) {
    path = MakeTransferPath(folder, Format("UNTITLED.%03d", number));
    if (!transfer.files.Status(path)) {
      xfLog(transfer, "Unique filename:" + path);
      return path;
    }
  }
  xfLog(transfer, Format("Unique filename:%s after %d", path.c_str(), kMadeUpNames));
  // The last name would empty a file that is already there: no file can be made under that.
  return {};
}

int xfFilesLeft(_TRANSFER& transfer) { return static_cast<int>(Ask(transfer, kXferQueuedNames)); }

void xfBeginFile(_TRANSFER& transfer) {
  transfer.startTick = transfer.environment.Now();
  // With the total at 0 the percentage stays at 0 until xfSetTotalSize supplies a size.
  transfer.ProgressBytes = transfer.receivePosition = transfer.totalSize = 0;
  for (const int item : {IDC_XFER_BYTES, IDC_XFER_SIZE, IDC_XFER_STATUS, IDC_XFER_TIME, IDC_XFER_BLOCK}) {
    transfer.environment.ShowText(item, "");
  }
  xfLog(transfer, "Beginning to transfer a new file");
}

void xfSetTotalSize(_TRANSFER& transfer, int64_t size) {
  xfSetProgress(transfer, 0, 0);
  transfer.totalSize = size;
  // An unknown size is stored and logged, but neither shown nor reported to the host.
  if (size != kUnknownSize) {
    transfer.environment.ShowText(IDC_XFER_SIZE, BytesText(size));
    ReportCount(transfer, kXferFileSize, size);
  }
  xfLog(transfer, "Total bytes: " + std::to_string(size));
}

void xfSetProgress(_TRANSFER& transfer, int64_t bytes, int blockSize) {
  // Tests the count from the previous call, so the first call with bytes still restarts the clock.
  // Time spent before any progress is therefore left out of the elapsed time.
  if (transfer.ProgressBytes == 0) transfer.startTick = transfer.environment.Now();
  xfShowTimes(transfer, blockSize);
  transfer.ProgressBytes = bytes;
  // Multiplied before dividing, as whole numbers would otherwise lose the fraction: 1500 of 2000
  // gives 75, where dividing first gives 0. A total of 0 skips the division.
  const int64_t percentage = transfer.totalSize > 0 ? bytes * 100 / transfer.totalSize : 0;
  // More bytes than the announced size still show as 100.
  transfer.environment.ShowPercentage(static_cast<int>(std::clamp<int64_t>(percentage, 0, 100)));
  transfer.environment.ShowText(IDC_XFER_BYTES, BytesText(bytes));
  ReportCount(transfer, kXferBytesDone, bytes);
  xfLog(transfer, BytesText(bytes) + " transferred");
}

// Below one full second the time is blank, and a block size of 0 blanks that field. 3725 seconds
// show as 01:02:05.
void xfShowTimes(_TRANSFER& transfer, int blockSize) {
  const auto seconds = static_cast<int>((transfer.environment.Now() - transfer.startTick) / 1000);
  transfer.environment.ShowText(
      IDC_XFER_TIME, seconds > 0 ? Format("%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60) : "");
  transfer.environment.ShowText(IDC_XFER_BLOCK, blockSize != 0 ? std::to_string(blockSize) : "");
}

void xfShowStatus(_TRANSFER& transfer, std::string_view text) {
  transfer.environment.ShowText(IDC_XFER_STATUS, text);
  // A string_view need not end in a null character, which the host's pointer to plain text relies
  // on. The copy lasts until this function returns, so the host must not keep the pointer.
  const std::string terminated(text);
  transfer.environment.Notify(kXferStatusText, reinterpret_cast<intptr_t>(terminated.c_str()));
  // An empty text clears the status line and tells the host, but leaves no line in the log.
  if (!text.empty()) xfLog(transfer, text);
}

void xfFileDone(_TRANSFER& transfer) {
  Ask(transfer, kXferFileDone);
  xfLog(transfer, "File has been transferred");
}

void xfFileSkipped(_TRANSFER& transfer) {
  Ask(transfer, kXferFileSkipped);
  xfLog(transfer, "File was skipped.");
}

void xfLog(_TRANSFER& transfer, std::string_view text) { transfer.environment.Log(LogKind::kTransfer, text); }

void xfLogEngine(_TRANSFER& transfer, std::string_view text) { transfer.environment.Log(LogKind::kEngine, text); }

void xfTrace(_TRANSFER& transfer, std::string_view text) { transfer.environment.Log(LogKind::kAlways, text); }

void xfDebugOutput(_TRANSFER& transfer, std::string_view text) { transfer.environment.Log(LogKind::kDebugger, text); }

// Called from the catch block of GuardedOr. An exception leaving this noexcept function would end
// the program, so one raised by the logging itself is held back here.
void xfTraceException(_TRANSFER& transfer, const char* label) noexcept {
  WithoutThrowing([&] { transfer.environment.Log(LogKind::kException, label); });
}
