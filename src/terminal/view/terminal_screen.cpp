#include "terminal/view/terminal_screen.h"

#include "platform/files.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/scope.h"
#include "terminal/interpreters.h"
#include "terminal/selection.h"
#include "terminal/view/painting.h"
#include "terminal/view/scrolling.h"

namespace {

// A write that changes more rows is painted at once; the posted message would wait behind the next write.
constexpr int kMostPostponedRows = 5;
// Nobody could see more within one write, and showing each would let a burst of line feeds hold the window for seconds.
constexpr int kPaintsPerWrite = 2;

// When the answer is no, the write ends by painting the whole window.
bool MayPaintNow(TerminalScreen& terminal) {
  if (terminal.cPaintsLeft == 0) {
    terminal.fRedrawOwed = true;
    return false;
  }
  if (terminal.cPaintsLeft) --*terminal.cPaintsLeft;
  return true;
}

void InterpretInOneBurst(TerminalScreen& terminal, std::string_view bytes) {
  terminal.cPaintsLeft = kPaintsPerWrite;
  const ScopeExit endBurst([&] {
    terminal.cPaintsLeft.reset();
    if (!std::exchange(terminal.fRedrawOwed, false)) return;
    terminal.nDirtyFirst = terminal.nDirtyEnd = 0;
    terminal.Redraw();
  });
  InterpretBytes(terminal, bytes);
}

}  // namespace

void TerminalScreen::PostRepaint() { fRepaintPosted = PostMessageA(window, kRepaintMessage, 0, 0); }

void TerminalScreen::FlushDirtyRows() {
  if (cPaintsLeft == 0) return;
  // The handler takes this message for the posted one, which is still in the queue.
  const bool isPosted = fRepaintPosted;
  SendMessageA(window, kRepaintMessage, 0, 0);
  fRepaintPosted = fRepaintPosted || isPosted;
}

void TerminalScreen::PaintRows(int first, int count) {
  if (nEmulation == kEmulationNone || !IsWindowVisible(window)) return;
  if (cPaintsLeft == 0) return Redraw();
  TermPaintRows(*this, ClientDC(window).Get(), first, count);
}

void TerminalScreen::Redraw() {
  if (MayPaintNow(*this)) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void TerminalScreen::OnRowsMoved(int first, int distance) {
  if (!MayPaintNow(*this)) return;
  const RECT band = BandOfRows(*this, first, cRows);
  ScrollWindow(window, 0, distance * cyCell, &band, &band);
  // The selection does not always move with its pixels: not without a scroll-back, and not beyond the oldest row.
  if (HasSelection(*this) || nSelEndRow < 0) {
    const RECT selected = BandOfRows(*this, nSelStartRow - 1, nSelEndRow + 2);
    InvalidateRect(window, &selected, FALSE);
  }
  UpdateWindow(window);
}

void TerminalScreen::OnSizeChanged() {
  TermUpdateScrollBars(*this);
  Redraw();
}

void TerminalScreen::WriteCapture(std::string_view bytes) {
  if (hCaptureFile) WriteAll(hCaptureFile.Get(), bytes);
}

void TerminalScreen::Trace(const std::string& line) { TracelyTrace(line.c_str()); }

void TermCreate(TerminalScreen& terminal, HWND window, SIZE size, std::unique_ptr<TerminalOwner> owner) {
  terminal.window = terminal.hwndVScroll = terminal.hwndHScroll = window;
  terminal.owner = std::move(owner);
  terminal.cxCreated = size.cx;
  terminal.cyCreated = size.cy;
  terminal.hFont = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  TermMeasureFont(terminal);
  TermResize(terminal, terminal.cColumns, terminal.cRows);
}

void TermDestroy(TerminalScreen& terminal) {
  TermSetCaptureFile(terminal, nullptr);
  TermFreePlanes(terminal);
}

void TerminalWrite(TerminalScreen& terminal, std::string_view bytes) {
  if (bytes.empty()) return;
  InterpretInOneBurst(terminal, bytes);
  MarkRowDirty(terminal, terminal.nCursorRow);
  TermAutoScroll(terminal, ScrollReason::kTextPrinted);
  if (terminal.nDirtyFirst + kMostPostponedRows < terminal.nDirtyEnd) terminal.FlushDirtyRows();
  for (const std::string& reply : std::exchange(terminal.replies, {})) terminal.owner->SendReply(reply);
}

void TermSetContents(TerminalScreen& terminal, std::string_view bytes) {
  TtyWrite(terminal, "\f");
  TermUpdateCaret(terminal);
  TerminalWrite(terminal, bytes);
}

void TermSetEmulation(TerminalScreen& terminal, int emulation) {
  const bool wasOn = std::exchange(terminal.nEmulation, emulation) != kEmulationNone;
  const bool isOn = emulation != kEmulationNone;
  if (isOn == wasOn) return;
  if (isOn) {
    TermRestoreWindowSize(terminal);
    TermResize(terminal, terminal.cColumns, terminal.cRows);
  } else {
    TermShrinkToIcon(terminal);
    TermHideScrollBars(terminal);
  }
  terminal.Redraw();
}

bool TermSetCaptureFile(TerminalScreen& terminal, const char* name) {
  CaptureScreenRows(terminal, kAllRows);
  terminal.hCaptureFile.Close();
  if (TextOf(name).empty()) return true;
  terminal.hCaptureFile = UniqueHandle(
      CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!terminal.hCaptureFile) return false;
  Fseek(terminal.hCaptureFile.Get(), 0, FILE_END);
  return true;
}
