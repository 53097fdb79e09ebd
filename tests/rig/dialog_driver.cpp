/*
 * Finds dialogs of the current thread, works their items through window messages and checks that
 * their texts fit. DialogDriver reports a missing or unreachable item as a test failure, mostly
 * without stopping the test. WhenDialogOpens waits for a dialog with a given caption, hands a
 * driver for it to the test's function and ends the dialog if that function leaves it open.
 */
#include "rig/dialog_driver.h"

#include <gtest/gtest.h>

#include "platform/handle.h"
#include "rig/test_files.h"

namespace {

constexpr char kDialogClass[] = "#32770";

bool IsOfClass(HWND window, const char* name) {
  char actual[64] = "";
  GetClassNameA(window, actual, sizeof actual);
  return lstrcmpiA(actual, name) == 0;
}

// Of the text of a label or a button in its place; nothing for other items.
SIZE RoomNeeded(HWND item, int width) {
  // The types up to SS_RIGHT are left, centred and right-aligned text; icons, frames and other
  // statics are not measured.
  const LONG style = GetWindowLongA(item, GWL_STYLE);
  const bool isLabel = IsOfClass(item, "Static") && (style & SS_TYPEMASK) <= SS_RIGHT;
  const std::string text = WindowText(item);
  if (text.empty() || !(isLabel || IsOfClass(item, "Button"))) return {};

  const ClientDC dc(item);
  // A fresh device context has the system font, which would give the wrong size.
  const ScopedSelection font(dc.Get(), reinterpret_cast<HFONT>(SendMessageA(item, WM_GETFONT, 0, 0)));
  RECT needed{0, 0, width, 0};
  // DT_CALCRECT measures without drawing. A label wraps at the given width and grows in height; a
  // button stays on one line and grows in width.
  DrawTextA(dc.Get(), text.c_str(), -1, &needed, DT_CALCRECT | (isLabel ? DT_WORDBREAK : DT_SINGLELINE));
  constexpr int kBorders = 6;
  constexpr int kCheckMark = 17;
  // Button text 80 wide needs 86 in a push button, but 97 in a check box or radio button, where
  // the mark takes room too.
  if (!isLabel) needed.right += (style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON ? kBorders : kCheckMark;
  return {needed.right, needed.bottom};
}

void ExpectNothingClipped(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  for (HWND item = GetWindow(dialog, GW_CHILD); item; item = GetWindow(item, GW_HWNDNEXT)) {
    if (!IsWindowVisible(item)) continue;
    SCOPED_TRACE(testing::Message() << "item " << GetDlgCtrlID(item) << " \"" << WindowText(item) << '"');
    RECT place;
    GetWindowRect(item, &place);
    // Turns both corners from screen to client coordinates of the dialog, to compare them with its
    // client area.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_TRUE(place.left >= 0 && place.top >= 0 && place.right <= client.right && place.bottom <= client.bottom);
    const SIZE needed = RoomNeeded(item, place.right - place.left);
    EXPECT_LE(needed.cx, place.right - place.left);
    EXPECT_LE(needed.cy, place.bottom - place.top);
    // A child page has the dialog class as well; its items are measured against the page, not the
    // outer dialog.
    if (IsOfClass(item, kDialogClass)) ExpectNothingClipped(item);
  }
}

}  // namespace

HWND FindDialog(const std::string& caption) {
  HWND dialog = nullptr;
  // Each search goes on behind the last dialog in Z order, so the first match is the uppermost.
  // Null ends the loop and is then the result.
  while ((dialog = FindWindowExA(nullptr, dialog, kDialogClass, nullptr))) {
    const bool isOurs = GetWindowThreadProcessId(dialog, nullptr) == GetCurrentThreadId();
    if (isOurs && IsWindowVisible(dialog) && WindowText(dialog) == caption) break;
  }
  return dialog;
}

std::string WindowText(HWND window) {
  std::string text(GetWindowTextLengthA(window), '\0');
  // The length asked for first may be larger than the real one, so the text is cut to what was
  // copied. The + 1 is room for the terminating zero.
  text.resize(GetWindowTextA(window, text.data(), text.size() + 1));
  return text;
}

HWND DialogDriver::Item(int id) const {
  const HWND item = GetDlgItem(m_dialog, id);
  // Records the failure but goes on, so callers may get null.
  EXPECT_NE(item, nullptr) << "There is no item " << id;
  return item;
}

HWND DialogDriver::UsableItem(int id) const {
  EXPECT_TRUE(IsShown(id) && IsEnabled(id)) << "A user cannot reach item " << id;
  return Item(id);
}

std::vector<std::string> DialogDriver::ComboEntries(int id) const {
  const HWND combo = Item(id);
  std::vector<std::string> entries(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].resize(SendMessageA(combo, CB_GETLBTEXTLEN, i, 0));
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entries[i].data()));
  }
  return entries;
}

// Returns only when the button's handler has finished. If that opens a modal dialog, this waits
// until it closes, so a WhenDialogOpens for it must exist before the click.
void DialogDriver::Click(int id) const { SendMessageA(UsableItem(id), BM_CLICK, 0, 0); }

void DialogDriver::Type(int id, const std::string& text) const {
  HWND edit = UsableItem(id);
  // A combo box keeps its edit field as a child window. A drop-down list has none, and the
  // assertion below then ends this method.
  if (!IsOfClass(edit, "Edit")) edit = FindWindowExA(edit, nullptr, "Edit", nullptr);
  ASSERT_NE(edit, nullptr) << "Item " << id << " takes no typing";
  SetFocus(edit);
  // Selects the whole text, so that the next message replaces it instead of inserting.
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

void DialogDriver::Choose(int id, const std::string& entry) const {
  const HWND combo = UsableItem(id);
  const std::vector<std::string> entries = ComboEntries(id);
  const auto found = std::ranges::find(entries, entry);
  ASSERT_NE(found, entries.end()) << "Item " << id << " does not offer " << entry;
  SendMessageA(combo, CB_SETCURSEL, found - entries.begin(), 0);
  // CB_SETCURSEL does not notify the parent, so the dialog would miss the choice without these two
  // messages.
  for (const int code : {CBN_SELENDOK, CBN_SELCHANGE}) {
    SendMessageA(m_dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(combo));
  }
}

void DialogDriver::Press(int key) const {
  MSG message{};
  // The key goes to the focused item if it belongs to this dialog, otherwise to the dialog itself.
  // IsDialogMessageA then gives Tab, Enter and Escape their dialog meaning.
  message.hwnd = IsChild(m_dialog, GetFocus()) ? GetFocus() : m_dialog;
  message.message = WM_KEYDOWN;
  message.wParam = key;
  IsDialogMessageA(m_dialog, &message);
}

void DialogDriver::Inspect(const std::string& screenshotName) const {
  SCOPED_TRACE(screenshotName);
  // Taken before the checks, so the picture shows the dialog that they judge.
  SaveScreenshot(screenshotName);
  ExpectNothingClipped(m_dialog);
}

WhenDialogOpens::WhenDialogOpens(const std::string& caption, const std::function<void(const DialogDriver&)>& drive)
    : m_caption(caption),
      m_whenReady(
          [caption, earlier = FindDialog(caption)] {
            const HWND dialog = FindDialog(caption);
            // A dialog that already had this caption when the object was made does not count as
            // the new one.
            return dialog && dialog != earlier;
          },
          [caption, drive] {
            const DialogDriver dialog(FindDialog(caption));
            drive(dialog);
            DispatchWaitingMessages();  // the close box posts its command
            if (!dialog.IsOpen()) return;
            // A modal dialog left open would keep its caller waiting, so the failure is recorded
            // and the dialog ended as if cancelled.
            ADD_FAILURE() << '"' << caption << "\" is still open.";
            EndDialog(dialog.Window(), IDCANCEL);
          }) {}

WhenDialogOpens::~WhenDialogOpens() { EXPECT_TRUE(m_whenReady.HasRun()) << '"' << m_caption << "\" did not open."; }
