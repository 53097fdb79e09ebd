// What the two sides of Kermit share.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "transfer/services.h"

inline constexpr int MAXTRY = 10;

// A state is named after the packet that it sends or waits for.
enum KermitLetter : char {
  kKermitNothing = 0,  // no valid packet
  kKermitSendInit = 'S',
  kKermitFileHeader = 'F',
  kKermitData = 'D',
  kKermitEndOfFile = 'Z',
  kKermitBreak = 'B',
  kKermitAck = 'Y',
  kKermitNak = 'N',
  kKermitError = 'E',
  // States only.
  kKermitReceiveInit = 'R',
  kKermitComplete = 'C',
  kKermitAbort = 'A',
};

// What the partner is told when this side ends the transfer.
inline constexpr std::string_view kTooManyTries = "Too many retries";
inline constexpr std::string_view kUnexpectedPacket = "Unexpected packet";

// In an end-of-file packet: the receiver is not to keep the file.
inline constexpr std::string_view kDiscardFile = "D";

struct KermitPacket {
  char type = kKermitNothing;
  int number = 0;
  std::string data;
};

// The bytes that the length field counts besides the data: number, type and check.
inline constexpr int kKermitOverhead = 3;
inline constexpr int kKermitNumbers = 64;

inline int NextPacketNumber(int number) { return (number + 1) % kKermitNumbers; }
inline int PreviousPacketNumber(int number) { return (number + kKermitNumbers - 1) % kKermitNumbers; }

std::string BuildPacket(const KermitState& kermit, char type, int number, std::string_view data = {});
// False when the port did not take it.
bool SendPacket(_TRANSFER& transfer, char type, int number, std::string_view data = {});
KermitPacket ReceivePacket(_TRANSFER& transfer);

void AppendEncoded(const KermitState& kermit, char byte, std::string& field);
// Nothing when the field ends in the middle of a prefixed pair.
std::optional<std::string> DecodeField(const KermitState& kermit, std::string_view field);

std::string BuildInitParams(const KermitState& kermit);
void ReadInitParams(KermitState& kermit, std::string_view field);

// Counts a try, and says whether it is one too many.
inline bool IsOutOfTries(int& tries) { return tries++ > MAXTRY; }

void InitKermit(_TRANSFER& transfer);

struct KermitStep {
  char state;
  const char* label;
  char (*run)(_TRANSFER&);  // returns the next state
};

// Goes from the first step's state to the next, until the transfer is complete, which makes the result true, or fails.
bool RunStates(_TRANSFER& transfer, std::span<const KermitStep> steps);

void ShowMessage(_TRANSFER& transfer, std::string_view text);
// The same for a failure.
void Error(_TRANSFER& transfer, std::string_view text);
void ShowErrorPacket(_TRANSFER& transfer, std::string_view field);

// Ends the transfer for a reason that the partner is told in an error packet; the first reason stands.
char GiveUp(_TRANSFER& transfer, std::string_view reason);

// The hook for the file wrappers' failure lines. It does nothing.
inline int XferTrace(const char*, ...) { return 0; }

// Runs an operation of the engine; an exception from it is noted under the label and becomes the failure value.
template <class Result, class Body>
Result GuardedOr(Result failure, _TRANSFER& transfer, const char* label, Body&& body) {
  try {
    return body();
  } catch (...) {
    xfTraceException(transfer, label);
    return failure;
  }
}

template <class Body>
char GuardedState(_TRANSFER& transfer, const char* label, Body&& body) {
  return GuardedOr<char>(kKermitAbort, transfer, label, body);
}
