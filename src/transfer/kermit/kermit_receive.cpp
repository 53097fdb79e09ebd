#include <utility>

#include "transfer/kermit/kermit.h"
#include "transfer/kermit/packets.h"

namespace {

char ReplyAndStay(_TRANSFER& transfer, char type, int number, std::string_view data = {}) {
  return SendPacket(transfer, type, number, data) ? transfer.kermit.chState : char{kKermitAbort};
}

bool Acknowledge(_TRANSFER& transfer, std::string_view data = {}) {
  KermitState& kermit = transfer.kermit;
  const int number = std::exchange(kermit.nSeq, NextPacketNumber(kermit.nSeq));
  kermit.cOldTries = std::exchange(kermit.cTries, 0);
  return SendPacket(transfer, kKermitAck, number, data);
}

// The partner did not get the last acknowledgement.
char AcknowledgeAgain(_TRANSFER& transfer, const KermitPacket& packet, std::string_view data = {}) {
  KermitState& kermit = transfer.kermit;
  if (IsOutOfTries(kermit.cOldTries)) return GiveUp(transfer, kTooManyTries);
  if (packet.number != PreviousPacketNumber(kermit.nSeq)) return GiveUp(transfer, kUnexpectedPacket);
  kermit.cTries = 0;
  return ReplyAndStay(transfer, kKermitAck, packet.number, data);
}

// Reads a packet and deals with what every state treats alike; the rest is for `onPacket`.
template <class Handler>
char WithNextPacket(_TRANSFER& transfer, Handler onPacket) {
  if (IsOutOfTries(transfer.kermit.cTries)) return GiveUp(transfer, kTooManyTries);
  const KermitPacket packet = ReceivePacket(transfer);
  if (packet.type == kKermitNothing) {
    // After a cancel the packet asked for again would be the answer that the error packet has to wait for.
    return xfGetAbort(transfer) ? char{kKermitAbort} : ReplyAndStay(transfer, kKermitNak, transfer.kermit.nSeq);
  }
  if (packet.type != kKermitError) return onPacket(packet);
  ShowErrorPacket(transfer, packet.data);
  return kKermitAbort;
}

char FailFile(_TRANSFER& transfer, std::string_view reason) {
  transfer.kermit.hFile.reset();
  Error(transfer, reason);
  xfFileSkipped(transfer);
  return GiveUp(transfer, "Cannot write file");
}

char BeginFile(_TRANSFER& transfer, std::string_view field) {
  KermitState& kermit = transfer.kermit;
  std::optional<std::string> name = DecodeField(kermit, field);
  if (!name || !IsSafeSenderName(*name)) {
    Error(transfer, "Security Violation");
    transfer.hasError = true;
    return GiveUp(transfer, "File name refused");
  }
  xfBeginReceiveFile(transfer, *name, kermit.pszFile);
  kermit.hFile = transfer.files.Open(kermit.pszFile, OpenMode::kCreate).file;
  if (!kermit.hFile) {
    Error(transfer, "Cannot create " + kermit.pszFile);
    return GiveUp(transfer, "Cannot create file");
  }
  ShowMessage(transfer, "Receiving " + *name);
  if (!Acknowledge(transfer)) return kKermitAbort;
  ShowMessage(transfer, "");
  return kKermitData;
}

// The number of bytes written, or nothing.
std::optional<int64_t> EmptyBuffer(_TRANSFER& transfer, std::string_view field) {
  return GuardedOr(std::optional<int64_t>(), transfer, "Kermit: EmptyBuffer", [&]() -> std::optional<int64_t> {
    const std::optional<std::string> bytes = DecodeField(transfer.kermit, field);
    if (!bytes || !transfer.kermit.hFile->Write(*bytes)) return std::nullopt;
    return std::ssize(*bytes);
  });
}

char StoreData(_TRANSFER& transfer, std::string_view field) {
  const std::optional<int64_t> count = EmptyBuffer(transfer, field);
  if (!count) return FailFile(transfer, "Cannot write " + transfer.kermit.pszFile);
  if (!Acknowledge(transfer)) return kKermitAbort;
  // The line stands idle until the acknowledgement, so the reports come after it.
  xfSetProgress(transfer, transfer.ProgressBytes + *count, static_cast<int>(field.size()));
  ShowMessage(transfer, "");
  return kKermitData;
}

char EndFile(_TRANSFER& transfer, std::string_view field) {
  KermitState& kermit = transfer.kermit;
  // Before the acknowledgement, which tells the sender that the file is safe.
  if (!kermit.hFile->Close()) return FailFile(transfer, "Cannot write " + kermit.pszFile);
  kermit.hFile.reset();
  if (!SendPacket(transfer, kKermitAck, kermit.nSeq)) return kKermitAbort;
  kermit.nSeq = NextPacketNumber(kermit.nSeq);
  if (field.starts_with(kDiscardFile)) {
    kermit.hasLostFile = true;
    xfFileSkipped(transfer);
  } else {
    xfFileDone(transfer);
  }
  return kKermitFileHeader;
}

char ReceiveInit(_TRANSFER& transfer) {
  return WithNextPacket(transfer, [&](const KermitPacket& packet) -> char {
    if (packet.type != kKermitSendInit) return GiveUp(transfer, kUnexpectedPacket);
    ReadInitParams(transfer.kermit, packet.data);
    return Acknowledge(transfer, BuildInitParams(transfer.kermit)) ? kKermitFileHeader : kKermitAbort;
  });
}

char ReceiveFile(_TRANSFER& transfer) {
  return WithNextPacket(transfer, [&](const KermitPacket& packet) -> char {
    if (packet.type == kKermitSendInit) return AcknowledgeAgain(transfer, packet, BuildInitParams(transfer.kermit));
    if (packet.type == kKermitEndOfFile) return AcknowledgeAgain(transfer, packet);
    if (packet.number != transfer.kermit.nSeq) return GiveUp(transfer, kUnexpectedPacket);
    if (packet.type == kKermitFileHeader) return BeginFile(transfer, packet.data);
    if (packet.type != kKermitBreak) return GiveUp(transfer, kUnexpectedPacket);
    return Acknowledge(transfer) ? kKermitComplete : kKermitAbort;
  });
}

char ReceiveData(_TRANSFER& transfer) {
  return WithNextPacket(transfer, [&](const KermitPacket& packet) -> char {
    const bool isExpected = packet.number == transfer.kermit.nSeq;
    if (packet.type == kKermitData && isExpected) return StoreData(transfer, packet.data);
    if (packet.type == kKermitData || packet.type == kKermitFileHeader) return AcknowledgeAgain(transfer, packet);
    if (packet.type != kKermitEndOfFile || !isExpected) return GiveUp(transfer, kUnexpectedPacket);
    return EndFile(transfer, packet.data);
  });
}

constexpr KermitStep kSteps[] = {{kKermitReceiveInit, "Kermit: ReceiveInit", ReceiveInit},
                                 {kKermitFileHeader, "Kermit: ReceiveFile", ReceiveFile},
                                 {kKermitData, "Kermit: ReceiveData", ReceiveData}};

bool ReceiveSwitcher(_TRANSFER& transfer) {
  return GuardedOr(false, transfer, "Kermit: ReceiveSwitcher", [&] {
    xfLogEngine(transfer, "Kermit Receive File");
    if (!RunStates(transfer, kSteps)) return false;
    xfTrace(transfer, "Complete");
    return true;
  });
}

}  // namespace

int KermitReceive(_TRANSFER& transfer) {
  InitKermit(transfer);
  xfBeginFile(transfer);
  return ReceiveSwitcher(transfer) && !transfer.kermit.hasLostFile ? 0 : 1;
}
