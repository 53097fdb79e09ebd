#include "control/bars.h"

#include <commctrl.h>

#include <algorithm>
#include <span>
#include <vector>

#include "platform/format.h"
#include "platform/handle.h"
#include "platform/module.h"
#include "resources/control_ids.h"

namespace {

struct Button {
  int id;
  CommCommand command;
  const char* tip;
  // In which states of the connection it is enabled.
  bool whenDialling;
  bool whenClosed;
  bool whenOpen;
};

// In the order of their pictures.
constexpr Button kButtons[] = {
    {2000, CommCommand_New, "New", false, true, true},
    {2001, CommCommand_Open, "Open", false, true, true},
    {2002, CommCommand_Save, "Save", false, true, true},
    {2004, CommCommand_Copy, "Copy", false, true, true},
    {2005, CommCommand_Paste, "Paste", false, false, true},
    {2006, CommCommand_Connect, "Connect", false, true, false},
    {2007, CommCommand_Disconnect, "Disconnect", true, false, true},
    {2008, CommCommand_SendFile, "Send a file", false, false, true},
    {2009, CommCommand_ReceiveFile, "Receive a file", false, false, true},
    {2010, CommCommand_Properties, "Properties", false, true, false},
    {2011, CommCommand_SysInfo, "System Information", true, true, true},
};

// A run of buttons and the separator behind it.
struct Group {
  int firstId;
  int lastId;
  int separatorId;
};

constexpr Group kGroups[] = {
    {2000, 2002, 2020}, {2004, 2005, 2021}, {2006, 2007, 2022}, {2008, 2009, 2023}, {2010, 2010, 2023}};
// The last separator shares its id with the one before, so the toolbar cannot be told about it.
constexpr auto kHidingGroups = std::span(kGroups).first<4>();

constexpr int kNoButton = 0;
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;
constexpr int kImageCount = 16;
constexpr int kPortNameMargin = 20;

template <class Key>
const Button* FindButton(Key Button::*field, Key key) {
  const auto button = std::ranges::find(kButtons, key, field);
  return button == std::end(kButtons) ? nullptr : button;
}

// The way to the troubleshooter is always open.
int CommandToButton(CommCommand command) {
  const Button* button = FindButton(&Button::command, command);
  return button && command != CommCommand_SysInfo ? button->id : kNoButton;
}

bool IsHidden(HWND toolbar, int id) { return SendMessageA(toolbar, TB_ISBUTTONHIDDEN, id, 0) > 0; }

TBBUTTON Entry(int image, int id, BYTE style) {
  TBBUTTON entry{};
  entry.iBitmap = image;
  entry.idCommand = id;
  entry.fsState = TBSTATE_ENABLED;
  entry.fsStyle = style;
  return entry;
}

LRESULT OnToolbarCustomDraw(const NMCUSTOMDRAW& draw) {
  constexpr int kEverything = 5000;
  const ScopedSelection face(draw.hdc, GetSysColorBrush(COLOR_BTNFACE));
  PatBlt(draw.hdc, 0, 0, kEverything, kEverything, PATCOPY);
  return CDRF_DODEFAULT;
}

LRESULT OnToolTipText(NMTTDISPINFOA& tip) {
  if (const Button* button = FindButton(&Button::id, static_cast<int>(tip.hdr.idFrom))) {
    CopyText(button->tip, tip.szText, sizeof tip.szText);
    tip.lpszText = tip.szText;
  }
  return 0;
}

int TextWidth(HWND window, const std::string& text) {
  const ClientDC dc(window);
  const ScopedSelection font(dc.Get(), reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

}  // namespace

HWND CreateCommToolbar(HWND parent) {
  std::vector<TBBUTTON> entries;
  int image = 0;
  for (const Button& button : kButtons) {
    entries.push_back(Entry(image++, button.id, BTNS_BUTTON));
    const auto group = std::ranges::find(kGroups, button.id, &Group::lastId);
    if (group != std::end(kGroups)) entries.push_back(Entry(0, group->separatorId, BTNS_SEP));
  }
  InitCommonControls();
  constexpr DWORD kStyle = WS_CHILD | WS_VISIBLE | TBSTYLE_CUSTOMERASE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE;
  return CreateToolbarEx(parent, kStyle, kToolbarId, kImageCount, LibraryInstance(), IDB_TOOLBAR, entries.data(),
                         static_cast<int>(entries.size()), kImageWidth, kImageHeight, kImageWidth, kImageHeight,
                         sizeof(TBBUTTON));
}

std::optional<LRESULT> OnToolbarNotify(NMHDR& header) {
  if (header.code == NM_CUSTOMDRAW && header.idFrom == kToolbarId) {
    return OnToolbarCustomDraw(reinterpret_cast<NMCUSTOMDRAW&>(header));
  }
  if (header.code == TTN_NEEDTEXTA) return OnToolTipText(reinterpret_cast<NMTTDISPINFOA&>(header));
  return {};
}

std::optional<CommCommand> CommandOfButton(int id) {
  const Button* button = FindButton(&Button::id, id);
  return button ? std::optional(button->command) : std::nullopt;
}

void EnableButtonsFor(HWND toolbar, Connection connection) {
  const auto isEnabled = connection == Connection::kOpen     ? &Button::whenOpen
                         : connection == Connection::kClosed ? &Button::whenClosed
                                                             : &Button::whenDialling;
  for (const Button& button : kButtons) SendMessageA(toolbar, TB_ENABLEBUTTON, button.id, button.*isEnabled);
}

CommandState GetButtonState(HWND toolbar, CommCommand command) {
  const int id = CommandToButton(command);
  if (IsHidden(toolbar, id)) return CommandState_Hidden;
  return SendMessageA(toolbar, TB_ISBUTTONENABLED, id, 0) > 0 ? CommandState_Enabled : CommandState_Disabled;
}

void SetButtonState(HWND toolbar, CommCommand command, CommandState state) {
  const int id = CommandToButton(command);
  SendMessageA(toolbar, TB_HIDEBUTTON, id, state == CommandState_Hidden);
  SendMessageA(toolbar, TB_ENABLEBUTTON, id, state == CommandState_Enabled);
  for (const Group& group : kHidingGroups) {
    bool isEmpty = true;
    for (int member = group.firstId; member <= group.lastId; ++member) isEmpty &= IsHidden(toolbar, member);
    SendMessageA(toolbar, TB_HIDEBUTTON, group.separatorId, isEmpty);
  }
}

HWND CreateCommStatusbar(HWND parent) { return CreateStatusWindowA(WS_CHILD | WS_VISIBLE, "", parent, kStatusbarId); }

void ShowStatus(HWND statusbar, const std::string& status, const std::string& portName) {
  RECT client{};
  GetClientRect(GetParent(statusbar), &client);
  const int rightEdges[] = {std::max<int>(client.right - TextWidth(statusbar, portName) - kPortNameMargin, 0), -1};
  SendMessageA(statusbar, SB_SETPARTS, std::size(rightEdges), reinterpret_cast<LPARAM>(rightEdges));
  SendMessageA(statusbar, SB_SIMPLE, FALSE, 0);
  SendMessageA(statusbar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(status.c_str()));
  SendMessageA(statusbar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(portName.c_str()));
}
