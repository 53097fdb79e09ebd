// The terminal in its window: the terminal's group of a comm object's record. It belongs to the window's thread.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/handle.h"
#include "terminal/screen_model.h"

// The window's private message that paints the dirty rows.
inline constexpr UINT kRepaintMessage = 0x9DC;

enum TerminalColorFilter { kColorFilterFull, kColorFilterGray, kColorFilterBW };
enum TerminalAutoSize { kAutoSizeNone, kAutoSizeTerminal, kAutoSizeParent };
// Which way the view follows the cursor.
enum TerminalAutoScroll { kFollowNothing, kFollowRows, kFollowColumns, kFollowBoth, kFollowRowsAndKeys };

// What the terminal needs of its comm object.
class TerminalOwner {
 public:
  virtual ~TerminalOwner() = default;

  // The host's handlers may run inside it.
  virtual void SendReply(std::string_view reply) = 0;
  virtual void SetLocalEcho(bool on) = 0;
  virtual void OnPlanesAllocated() = 0;
};

struct TerminalScreen final : ScreenModel {
  void PostRepaint() override;
  void FlushDirtyRows() override;
  void PaintRows(int first, int count) override;
  void Redraw() override;
  void OnRowsMoved(int first, int distance) override;
  void OnSizeChanged() override;
  void WriteCapture(std::string_view bytes) override;
  void Trace(const std::string& line) override;
  void SetLocalEcho(bool on) override { owner->SetLocalEcho(on); }
  void OnPlanesAllocated() override { owner->OnPlanesAllocated(); }

  HWND window = nullptr;  // stays when the window has gone: to Windows a null one is the whole desktop
  std::unique_ptr<TerminalOwner> owner;
  int cVisibleRows = 0;
  int cVisibleRowsPart = 0;  // with one that is only partly visible
  int cVisibleColumns = 0;
  int cVisibleColumnsPart = 0;
  int nTopRow = 0;
  int nLeftColumn = 0;
  int cxCell = 0;
  int cyCell = 0;
  HFONT hFont = nullptr;          // the host's
  bool fLacksOemCharset = false;  // the font was asked for as an OEM font, but the system had only another
  int nAutoScroll = kFollowRowsAndKeys;
  int nAutoSize = kAutoSizeNone;
  int cxCreated = 0;  // the size to return to when an emulation is switched on
  int cyCreated = 0;
  bool fHasFocus = false;
  UniqueHandle hCaptureFile;
  int nColorFilter = kColorFilterFull;
  int nVScrollBar = SB_VERT;
  int nHScrollBar = SB_HORZ;
  HWND hwndVScroll = nullptr;
  HWND hwndHScroll = nullptr;
  std::optional<int> cPaintsLeft;  // during a write: how many more of its scrolls and erasures are shown one by one
  bool fRedrawOwed = false;
};

void TermCreate(TerminalScreen& terminal, HWND window, SIZE size, std::unique_ptr<TerminalOwner> owner);
void TermDestroy(TerminalScreen& terminal);

// The one way by which bytes reach the screen. A host's handler may run inside it.
void TerminalWrite(TerminalScreen& terminal, std::string_view bytes);
// Clears the screen first, even in the middle of an escape sequence.
void TermSetContents(TerminalScreen& terminal, std::string_view bytes);
void TermSetEmulation(TerminalScreen& terminal, int emulation);

// Completes and closes the file that is open; then opens the named one, if any. False when that fails.
bool TermSetCaptureFile(TerminalScreen& terminal, const char* name);
