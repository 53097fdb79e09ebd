#pragma once

#include <memory>
#include <optional>
#include <string>

#include "transfer/transfer_files.h"

// The Kermit engine's fields of the transfer record.
struct KermitState {
  char chState = 0;
  int nSeq = 0;
  int cTries = 0;      // of the current packet
  int cOldTries = 0;   // of the one before, which the partner may repeat
  bool fImage = true;  // data keeps its eighth bit
  char chQuote = '#';  // the control prefix that this side announces and sends with

  // From the partner's Send-Init.
  int cbMaxPacket = 0;
  int cPad = 0;
  char chPad = 0;
  char chEol = '\r';
  char chPartnerQuote = '#';

  std::string pszFile;     // the path of hFile
  std::string abPacket;    // the data field of the next data packet
  int cbUnreported = 0;    // file bytes in it that the progress does not count yet
  std::string abReceived;  // that of the last acknowledgement
  char chRefused = 0;      // what the receiver wants no more of: 'X' the file, 'Z' the batch
  std::unique_ptr<TransferFile> hFile;
  bool hasLostFile = false;       // the sender withdrew one, or the receiver refused those still queued
  int cbLongestData = 0;          // of the data packets received, from the mark to the end of line
  std::string reason;             // why this side ends the transfer, for the partner
  bool isEndedByPartner = false;  // with an error packet, which needs no answer
  bool isPartnersTurn = false;    // it has yet to answer the last packet that this side sent
  int nReceived = 0;              // the number of the last packet received, which a sender is on until it is answered
  std::optional<std::string> abCutShort;  // what had come of a packet after its mark when a cancel ended the read
};
