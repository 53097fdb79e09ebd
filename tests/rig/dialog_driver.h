// Finds the thread's dialogs and works them as a user does, through the messages that mouse and keyboard cause.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "rig/waiting.h"

// The uppermost visible dialog or message box of this thread that has the caption, or null.
HWND FindDialog(const std::string& caption);

std::string WindowText(HWND window);

// Acting on an item that is missing, hidden or disabled fails the test.
class DialogDriver {
 public:
  explicit DialogDriver(HWND dialog) : m_dialog(dialog) {}

  HWND Window() const { return m_dialog; }
  HWND Item(int id) const;
  // False from the moment when a modal dialog has been ended.
  bool IsOpen() const { return IsWindowVisible(m_dialog); }

  std::string Text(int id) const { return WindowText(Item(id)); }
  // Of a message box.
  std::string MessageText() const { return Text(0xFFFF); }
  std::vector<std::string> ComboEntries(int id) const;
  bool IsChecked(int id) const { return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  bool IsEnabled(int id) const { return IsWindowEnabled(Item(id)); }
  bool IsShown(int id) const { return IsWindowVisible(Item(id)); }
  bool HasFocus(int id) const { return GetFocus() == Item(id) || IsChild(Item(id), GetFocus()); }

  void Click(int id) const;
  // Replaces the text of an edit box, or of a combo box's edit field.
  void Type(int id, const std::string& text) const;
  void Choose(int id, const std::string& entry) const;
  // VK_RETURN, VK_ESCAPE or VK_TAB.
  void Press(int key) const;
  void Close() const { SendMessageA(m_dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }

  // Saves a screenshot, and fails the test for each visible item, on child pages too, that sticks out of its dialog or
  // is too small for its text.
  void Inspect(const std::string& screenshotName) const;

 private:
  HWND UsableItem(int id) const;

  HWND m_dialog;
};

// Runs `drive` on the next modal dialog or message box with the caption. The test fails when none has come by the time
// this object goes, and when `drive` leaves it open.
class WhenDialogOpens {
 public:
  WhenDialogOpens(const std::string& caption, const std::function<void(const DialogDriver&)>& drive);
  ~WhenDialogOpens();

 private:
  std::string m_caption;
  WhenReady m_whenReady;
};
