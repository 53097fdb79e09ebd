#include <utility>

#include "platform/format.h"
#include "transfer/kermit/kermit.h"
#include "transfer/kermit/packets.h"

namespace {

// A data field is full this far below the partner's longest packet.
constexpr int kPacketMargin = 8;
// What an acknowledgement of data may ask for.
constexpr char kRefuseFile = 'X';
constexpr char kRefuseBatch = 'Z';

enum class Answer { kAcknowledged, kRepeat, kError, kUnexpected, kFailed };

// The data of an acknowledgement goes to abReceived.
Answer AwaitAnswer(_TRANSFER& transfer, bool needsData = false) {
  KermitState& kermit = transfer.kermit;
  KermitPacket answer = ReceivePacket(transfer);
  if (answer.type == kKermitError) {
    ShowErrorPacket(transfer, answer.data);
    return Answer::kError;
  }
  if (answer.type == kKermitNothing) return Answer::kRepeat;
  if (answer.type != kKermitAck && answer.type != kKermitNak) return Answer::kUnexpected;

  // Whoever asks for the next packet has this one. That will not do where the acknowledgement's data is needed.
  const bool isAcknowledged = answer.type == kKermitAck ? answer.number == kermit.nSeq
                                                        : !needsData && answer.number == NextPacketNumber(kermit.nSeq);
  if (!isAcknowledged) return Answer::kRepeat;
  kermit.abReceived = answer.type == kKermitAck ? std::move(answer.data) : std::string();
  kermit.cTries = 0;
  kermit.nSeq = NextPacketNumber(kermit.nSeq);
  return Answer::kAcknowledged;
}

Answer Exchange(_TRANSFER& transfer, char type, std::string_view data = {}) {
  return SendPacket(transfer, type, transfer.kermit.nSeq, data) ? AwaitAnswer(transfer) : Answer::kFailed;
}

char RepeatOrAbort(_TRANSFER& transfer, Answer answer) {
  if (answer == Answer::kRepeat) return transfer.kermit.chState;
  return answer == Answer::kUnexpected ? GiveUp(transfer, kUnexpectedPacket) : char{kKermitAbort};
}

char SkipFileAndAbort(_TRANSFER& transfer) {
  xfFileSkipped(transfer);
  return kKermitAbort;
}

bool IsOutOfTriesTraced(_TRANSFER& transfer) {
  if (!IsOutOfTries(transfer.kermit.cTries)) return false;
  xfTrace(transfer, "pTransfer->cTries > MAXTRY: aborting...\n");
  GiveUp(transfer, kTooManyTries);
  return true;
}

int FilesLeft(_TRANSFER& transfer) { return xfFilesLeft(transfer); }

bool GetNextFile(_TRANSFER& transfer) {
  return GuardedOr(false, transfer, "Kermit: GetNextFile", [&] {
    xfTrace(transfer, "GetNextFile!");
    std::string& source = transfer.kermit.pszFile;
    std::string destination;
    source.clear();
    xfBeginSendFile(transfer, source, destination);
    return !source.empty();
  });
}

// Encodes the next data field, and returns the state that follows from it.
char FillBuffer(_TRANSFER& transfer) {
  return GuardedState(transfer, "Kermit: FillBuffer", [&]() -> char {
    KermitState& kermit = transfer.kermit;
    kermit.abPacket.clear();
    int count = 0;
    do {
      char byte = 0;
      const std::optional<size_t> read = kermit.hFile->Read({&byte, 1});
      if (!read) {
        Error(transfer, "Cannot read file " + kermit.pszFile);
        GiveUp(transfer, "Cannot read file");
        return SkipFileAndAbort(transfer);
      }
      if (*read == 0) break;
      AppendEncoded(kermit, byte, kermit.abPacket);
      ++count;
    } while (std::ssize(kermit.abPacket) < kermit.cbMaxPacket - kPacketMargin);
    if (count == 0) return kKermitEndOfFile;
    kermit.cbUnreported = count;
    return kKermitData;
  });
}

char SendInit(_TRANSFER& transfer) {
  KermitState& kermit = transfer.kermit;
  xfTrace(transfer, "SendInit()...");
  if (IsOutOfTries(kermit.cTries)) return GiveUp(transfer, kTooManyTries);
  xfClearInput(transfer);
  if (!SendPacket(transfer, kKermitSendInit, kermit.nSeq, BuildInitParams(kermit))) return kKermitAbort;
  xfTrace(transfer, ">");
  const Answer answer = AwaitAnswer(transfer, true);
  if (answer != Answer::kAcknowledged) return RepeatOrAbort(transfer, answer);
  ReadInitParams(kermit, kermit.abReceived);
  if (kermit.chEol == 0) kermit.chEol = '\n';
  return kKermitFileHeader;
}

bool OpenFileToSend(_TRANSFER& transfer) {
  KermitState& kermit = transfer.kermit;
  kermit.hFile = transfer.files.Open(kermit.pszFile, OpenMode::kReadShared).file;
  if (kermit.hFile) return true;
  xfShowStatus(transfer, "Cannot open file, skipping...");
  Error(transfer, "Cannot open file " + kermit.pszFile);
  xfLogEngine(transfer, Format("Cannot open %s - skipping.", kermit.pszFile.c_str()));
  GiveUp(transfer, "Cannot open file");
  return false;
}

char SendFile(_TRANSFER& transfer) {
  KermitState& kermit = transfer.kermit;
  xfLogEngine(transfer, "Kermit Send File");
  if (!kermit.hFile && !GetNextFile(transfer)) return SkipFileAndAbort(transfer);
  if (IsOutOfTriesTraced(transfer)) return SkipFileAndAbort(transfer);
  xfLogEngine(transfer, "Filename: " + kermit.pszFile);
  if (!kermit.hFile && !OpenFileToSend(transfer)) return kKermitAbort;
  xfSetTotalSize(transfer, kermit.hFile->Status().size);
  ShowMessage(transfer, "Sending " + kermit.pszFile);

  std::string name;
  for (const char byte : kermit.pszFile.substr(kermit.pszFile.find_last_of("/\\") + 1))
    AppendEncoded(kermit, byte, name);
  // Cut short, it could replace another file of the receiver's.
  if (std::ssize(name) + kKermitOverhead > kermit.cbMaxPacket) {
    Error(transfer, "File name too long: " + kermit.pszFile);
    GiveUp(transfer, "File name too long");
    return SkipFileAndAbort(transfer);
  }
  const Answer answer = Exchange(transfer, kKermitFileHeader, name);
  if (answer == Answer::kError) return SkipFileAndAbort(transfer);
  return answer == Answer::kAcknowledged ? FillBuffer(transfer) : RepeatOrAbort(transfer, answer);
}

char SendData(_TRANSFER& transfer) {
  KermitState& kermit = transfer.kermit;
  if (IsOutOfTriesTraced(transfer)) return kKermitAbort;
  const bool isSent = SendPacket(transfer, kKermitData, kermit.nSeq, kermit.abPacket);
  // While the packet is on the line, and not while the line stands idle.
  if (const int count = std::exchange(kermit.cbUnreported, 0)) {
    xfSetProgress(transfer, transfer.ProgressBytes + count, kermit.cbMaxPacket);
  }
  xfTrace(transfer, Format("pTransfer->cTries = %d\n", kermit.cTries));
  const Answer answer = isSent ? AwaitAnswer(transfer) : Answer::kFailed;
  if (answer != Answer::kAcknowledged) return RepeatOrAbort(transfer, answer);
  ShowMessage(transfer, "");
  // A receiver that will not keep the file says so in the acknowledgement of a data packet.
  if (const char refused = kermit.abReceived.empty() ? '\0' : kermit.abReceived.front();
      refused == kRefuseFile || refused == kRefuseBatch) {
    kermit.chRefused = refused;
    return kKermitEndOfFile;
  }
  return FillBuffer(transfer);
}

char SendEOF(_TRANSFER& transfer) {
  KermitState& kermit = transfer.kermit;
  if (IsOutOfTries(kermit.cTries)) return GiveUp(transfer, kTooManyTries);
  const Answer answer = Exchange(transfer, kKermitEndOfFile, kermit.chRefused ? kDiscardFile : "");
  if (answer != Answer::kAcknowledged) return RepeatOrAbort(transfer, answer);
  kermit.hFile.reset();
  const char refused = std::exchange(kermit.chRefused, '\0');
  refused ? xfFileSkipped(transfer) : xfFileDone(transfer);
  const bool hasMore = FilesLeft(transfer) > 0;
  if (refused != kRefuseBatch) return hasMore ? kKermitFileHeader : kKermitBreak;
  // The names still queued have had no turn.
  kermit.hasLostFile = hasMore;
  return kKermitBreak;
}

char SendBreak(_TRANSFER& transfer) {
  if (IsOutOfTries(transfer.kermit.cTries)) return GiveUp(transfer, kTooManyTries);
  const Answer answer = Exchange(transfer, kKermitBreak);
  return answer == Answer::kAcknowledged ? char{kKermitComplete} : RepeatOrAbort(transfer, answer);
}

constexpr KermitStep kSteps[] = {{kKermitSendInit, "Kermit: SendInit", SendInit},
                                 {kKermitFileHeader, "Kermit: SendFile", SendFile},
                                 {kKermitData, "Kermit: SendData", SendData},
                                 {kKermitEndOfFile, "Kermit: SendEOF", SendEOF},
                                 {kKermitBreak, "Kermit: SendBreak", SendBreak}};

bool SendSwitcher(_TRANSFER& transfer) {
  return GuardedOr(false, transfer, "Kermit: SendSwitcher", [&] { return RunStates(transfer, kSteps); });
}

}  // namespace

int KermitSend(_TRANSFER& transfer) {
  InitKermit(transfer);
  xfBeginFile(transfer);
  return SendSwitcher(transfer) && !transfer.kermit.hasLostFile ? 0 : 1;
}
