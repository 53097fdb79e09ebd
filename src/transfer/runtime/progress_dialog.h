// The progress dialog. It belongs to the comm window's thread, and so do these functions.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "transfer/runtime/transfer_state.h"

// What the dialog has yet to show. The transfer's thread leaves it here, and so never waits for the dialog.
class ProgressDisplay {
 public:
  static constexpr int kCaption = 0;

  // Each returns whether the window's thread has to be told: nothing else was waiting for it.
  bool SetText(int item, std::string_view text);
  bool SetPercentage(int percentage);

  void CopyTo(HWND dialog);

 private:
  bool IsEmpty() const { return m_texts.empty() && !m_percentage; }

  CriticalSection m_lock;
  std::map<int, std::string> m_texts;
  std::optional<int> m_percentage;
};

// Not yet visible. It replaces the object's earlier one.
HWND CreateProgressDialog(TransferOwner& owner, DLGPROC procedure);
// Ties the dialog to the run, and disables the parent if the run asks for that.
void ShowProgressDialog(CommTransferState& state, std::shared_ptr<TransferRun> run);
void EnableDialogParent(CommTransferState& state);
bool DestroyProgressDialog(CommTransferState& state, HWND dialog);

// A filled rectangle with a raised or sunken edge.
void DrawPanel(HDC dc, int left, int top, int width, int height, COLORREF color, bool isRaised);
