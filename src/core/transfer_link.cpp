#include "core/transfer_link.h"

UINT TransferMessage() {
  static const UINT message = RegisterWindowMessageA("KelTransfer");
  return message;
}

LRESULT OnTransferMessage(tagCOMCTL&, WPARAM, LPARAM) { return 0; }

bool IsTransferRunning(const tagCOMCTL&) { return false; }

void EndTransferThread(tagCOMCTL&) {}

void AutoZModemCheck(tagCOMCTL&, char) {}
