// The engine of XModem, YModem and ZModem. They share one because a session can pass from one to another.
//
// Times are in tenths of a second, as the protocols give them. An int result is a byte, a block number or a frame type,
// or else a ReadFailure.
#pragma once

#include <array>
#include <bitset>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/services.h"
#include "transfer/xyzmodem/file_header.h"
#include "transfer/xyzmodem/wire.h"

// What the protocols leave to each side. A host's transfers all run with the defaults.
struct ZModemOptions {
  int lineSpeed = 57'600;
  int window = 1400;
  bool escapesAllControls = false;

  // Receiving.
  bool binaryOverride = true;  // every file is binary
  bool textOverride = false;   // a file is text unless the sender says otherwise
  int management = ZMCLOB;     // also asked of a receiver; kNoManagement leaves it to the sender

  // Sending.
  int transport = 0;
  bool wantsCrc32 = false;
  bool maySeek = true;
  size_t nulCount = 0;  // before each ZDATA header
  size_t frameLengthLimit = kLongBlock;
  size_t blockLengthLimit = 0;  // none
  std::string ownAttention{};
};

// An object runs one session.
class CZModem {
 public:
  explicit CZModem(_TRANSFER& transfer, ZModemOptions options = {});

  // 0 for success.
  int ZModemReceive(int protocol);
  int ZModemSend(int protocol);

  // Asks a ZModem receiver to run a command, and returns the status that it reports. No transfer does.
  std::optional<int> SendRemoteCommand(std::string_view command);

  void ReportInterrupt() { Trace("Interrupt (^X) received\r\n"); }

 private:
  enum class Outcome { kDone, kSkipped, kFailed };

  struct ReceivedHeader {
    char kind = 0;
    size_t length = 0;
    std::array<uint8_t, 16> bytes{};
  };

  struct SubpacketForm {
    Check check;
    const char* receivedFormat;
    const char* tooLongText;
    const char* timeOutText;
  };

  struct IncomingFile {
    std::unique_ptr<TransferFile> stream;
    std::string path;
    FileHeader header;
    bool isBinary = true;
    bool hasTextEnded = false;
  };

  // A frame that the receiver may still answer: with ZACK at its end when it waits there, or with ZRPOS when the
  // receiver is elsewhere as it comes.
  struct Flight {
    int serial = 0;
    int32_t start = 0;
    int32_t end = 0;
    bool waits = false;
    bool isDamaged = false;
  };

  struct OutgoingFile {
    std::unique_ptr<TransferFile> stream;
    FileStatus status;
    int32_t position = 0;
    int32_t highestPosition = 0;
    int32_t lastSyncPosition = -1;
    int32_t confirmedPosition = 0;     // the most that the receiver has said that it holds
    int repeatCount = 0;               // of ZRPOS to that position
    bool hasPassedOverRepeat = false;  // since the sender last went back
    bool isEndSeen = false;
    bool wasEndSent = false;
    std::deque<Flight> flights;  // the oldest first
    int frameCount = 0;
    int offerCount = 0;
  };

  static constexpr int kReceiverTimeOut = 100;
  static constexpr int kSenderTimeOut = 600;

  static constexpr uint32_t Milliseconds(int tenths) { return tenths * 100; }

  // ---- zmodem.cpp: bytes and reports ----
  bool IsAborted() { return xfGetAbort(m_transfer); }
  int ReadByte(int tenths) { return TakeInput(xfReceiveByte, tenths); }
  int PeekByte(int tenths) { return TakeInput(xfPeekByte, tenths); }
  int TakeInput(int (*service)(_TRANSFER&, uint32_t), int tenths);
  // What a read gives when no byte came: kTimedOut, or kPortClosed.
  int NoByte();
  bool InputPending() { return !IsAborted() && xfInputPending(m_transfer); }
  void PurgeInput() { xfClearInput(m_transfer); }
  // Whether a ZModem sender's cancel was among what it dropped.
  bool ClearStrayInput();
  void PutByte(int byte) { m_output += static_cast<char>(byte); }
  void SendRaw(std::string_view bytes) { m_output += bytes; }
  void FlushOutput();
  void SendAtOnce(int byte);
  void SendCommandString(std::string_view text);
  void SendCancel();
  void SendAttentionAndCancel();
  static int32_t GetFreeSpace() { return INT32_MAX; }
  [[gnu::format(printf, 2, 3)]] void Trace(const char* format, ...);
  void ShowStatus(const char* text);
  // Always kLineError.
  int FailWithStatus(const char* text);

  // ---- zmodem_frames.cpp ----
  void SendEscaped(uint8_t byte);
  void SendEscaped(std::string_view bytes);
  void PutHex(uint8_t byte);
  static HeaderBytes SetHeaderPosition(uint32_t position);
  void SendHexHeader(FrameType type, const HeaderBytes& bytes = {});
  void SendBinaryHeader(FrameType type, const HeaderBytes& bytes = {});
  void SendDataSubpacket(std::string_view data, FrameEnd end);
  // Whether a reader may pass over one more byte: all that one read passes over shares the time of a read, which starts
  // with the first such byte.
  bool MaySkip(std::optional<TimeLimit>& limit);
  int ReadEscaped();
  int ReadAfterEscape();
  int ReadSevenBit();
  int GetHex();
  int32_t GetHeaderPosition() const;
  int ReceiveHeader();
  int FindHeader();
  std::optional<int> ReadHeaderOfKind(int kind);
  int ReadHeaderBody(int (CZModem::*read)(), Check check);
  int ReadHexHeader();
  int ReadBinaryHeader() { return ReadHeaderBody(&CZModem::ReadEscaped, Check::kCrc16); }
  int ReadBinaryHeader32() { return ReadHeaderBody(&CZModem::ReadEscaped, Check::kCrc32); }
  // Into m_data. One byte more than `length` is let through.
  int ReceiveDataSubpacket(size_t length = kLongBlock);
  int ReceiveDataSubpacket32(size_t length);
  int ReadSubpacket(size_t length, const SubpacketForm& form);
  int ReportBrokenSubpacket(int cause, const SubpacketForm& form);

  // ---- block_receive.cpp: XModem and YModem ----
  int StartRequest() const { return m_blockCheck == Check::kCrc16 ? kWantCrc : NAK; }
  bool ReceiveSingleFile();
  bool ReceiveBatch();
  bool ReceiveBatchHeader();
  bool ReceiveBlocks();
  bool StoreBlock();
  bool FinishBlocks();
  bool AbandonBlocks();
  // Into m_data.
  int ReceiveBlock(int firstWait);
  int ReadBlockBody(size_t length);
  bool ReadBytes(std::string& bytes, size_t count);
  bool DropInputUntilSilence(int longest);

  // ---- zmodem_receive.cpp ----
  bool ReceiveSession();
  int NegotiateReceive();
  std::optional<int> AnswerSender();
  void AcceptSessionInit();
  bool AcceptFileOffer();
  bool ReceiveFiles();
  int ReceiveFile();
  std::optional<int> ReceiveFromPosition();
  std::optional<int> ReceiveDataFrame();
  std::optional<int> UseErrorBudget(const char* endMessage, const char* status, bool interruptsSender);
  int FinishFile();
  void FinalGoodbye();

  // ---- received_file.cpp ----
  // 0 with the file open, ZSKIP, ZFERR, or kLineError for a name that ends the session.
  int ProcessFileHeader(const FileHeader& header);
  OpenMode ApplyFileOptions();
  int OpenOverExisting(const FileStatus& existing, OpenMode mode);
  int ResumeReceiveFile(int64_t position);
  int CreateReceiveFile(OpenMode mode);
  int SkipReceiveFile();
  int MakeDirectories(const std::string& path);
  bool StoreData(std::string_view data, bool isReported = true);
  bool CloseReceiveFile();

  // ---- sent_files.cpp: all protocols ----
  bool SendBatch();
  bool EndBatch();
  Outcome wcs(const std::string& source, const std::string& name);
  Outcome SkipUnsendable(const char* status);
  Outcome wctxpn(const std::string& name);
  bool ReadSendFile(size_t length);

  // ---- block_send.cpp: XModem and YModem ----
  bool WaitForReceiverStart();
  int LatestStartRequest(int request);
  bool AwaitDataRequest();
  bool wctx(int64_t size);
  bool SendBlocks(int64_t size);
  bool ReportSentBlock();
  std::optional<size_t> ReadBlock(size_t length);
  bool SendBlock(std::string_view data, int number);
  bool AwaitAnswerAfterCancel();
  bool PutOnLine();
  // Always false.
  bool FailOnLineTakingNothing();
  int AwaitBlockAnswer();
  int TakeStreamingAnswer();
  bool SendEndOfFile();

  // ---- zmodem_send.cpp ----
  bool AwaitReceiverInit();
  bool AcceptReceiverInit();
  // Whether the receiver asks for more to be escaped than was.
  bool TakeReceiverFlags();
  void SetEscapeMap();
  bool SendSessionInit();
  Outcome SendFileHeader(const std::string& block);
  std::optional<Outcome> AwaitFileAnswer();
  bool SkipToHeader();
  uint32_t CrcOfFileStart(int32_t length);
  void SayGoodbye();

  // ---- zmodem_send_data.cpp ----
  Outcome SendFileData(int32_t position);
  int SendDataFrame();
  bool zfilbuf();
  FrameEnd ChooseFrameEnd(int& allowance);
  std::optional<int> TakeInterruption(int pauseAfterXoff);
  int SendEndOfData();
  int getinsync(bool takesAnyAck);
  std::optional<int> TakeReceiverPosition(int type, bool takesAnyAck);
  bool IsRepeatOfAnsweredRequest(int32_t position) const;
  void StartFlight();
  void ExtendFlight(FrameEnd end);
  // Whether it answers a frame on its way.
  bool TakeAcknowledgement(int32_t position);
  bool TakeRefusal(int32_t position);
  void MarkDamagedFlight(int32_t position);
  bool AreAllFlightsRefused(int32_t position) const;
  bool MoveForward(int32_t position);
  bool Reposition(int32_t position);
  // Always false.
  bool CannotSendBlock();

  _TRANSFER& m_transfer;
  ZModemOptions m_options;
  int m_localConversion;

  // The session.
  int m_timeOut = kReceiverTimeOut;
  bool m_isZModem = false;  // for good, once a header has been read
  bool m_hasFileHeaders = true;
  std::string m_output;
  std::string m_data;  // of one block or subpacket

  // Blocks.
  Check m_blockCheck = Check::kChecksum;
  bool m_isFirstBlock = true;
  bool m_isStreaming = false;
  bool m_hasShortBlocksOnly = false;
  int m_lastByte = 0;
  size_t m_unreportedBlock = 0;  // the length of one that was acknowledged

  // Frames.
  ReceivedHeader m_header;
  Check m_receivedCheck = Check::kCrc16;
  Check m_sentCheck = Check::kCrc16;  // of the frame that is being sent
  std::bitset<33> m_escapeMap;        // the control characters by their low five bits, then 0xFF

  // Receiving.
  IncomingFile m_incoming;
  bool m_triesZModem = false;
  FrameType m_negotiationHeader = ZRINIT;
  FileHeader m_offer;
  int m_remoteConversion = kNoConversion;
  int m_remoteManagement = kNoManagement;
  std::string m_attention;
  int m_errorBudget = 0;

  // Sending.
  OutgoingFile m_outgoing;
  size_t m_blockLength = kLongBlock;
  size_t m_receiverBufferLength = 0;  // not announced
  int m_receiverFlags = 0;
  int m_subpacketCount = 0;
  int m_strayBytes = 0;
  int m_filesOpened = 0;
  int m_errorFiles = 0;
};
