#include "control/dialogs/troubleshoot_list_dialog.h"

#include <commctrl.h>
#include <windowsx.h>

#include "control/dialogs/dialog_look.h"
#include "control/dialogs/link_text.h"
#include "platform/scope.h"
#include "resources/troubleshooter_ids.h"

namespace {

// A stored line begins with one of these.
constexpr std::string_view kHeadingMarkers = "10";
constexpr std::string_view kPlainMarkers = "00";
constexpr size_t kMarkerCount = 2;

}  // namespace

CTroubleShootListDialog::CTroubleShootListDialog()
    : Dialog(IDD_REPORT_PAGE),
      m_nTextHeight(PixelsOfPoints(8)),
      m_nItemHeight(m_nTextHeight + 4),
      m_hBoldFont(MakeVerdana(-m_nTextHeight, FontStyle::kBold)),
      m_hPlainFont(MakeVerdana(-m_nTextHeight, FontStyle::kPlain)),
      m_hLinkFont(MakeVerdana(-m_nTextHeight, FontStyle::kUnderlined)),
      m_hHandCursor(LoadHandCursor()) {}

void CTroubleShootListDialog::AddLine(std::string_view text, bool isHeading) const {
  const std::string line = std::string(isHeading ? kHeadingMarkers : kPlainMarkers).append(text);
  SendItemMessage(IDC_REPORT_LINES, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  WidenFor(text, isHeading);
}

// A long path or modem name can then be scrolled into view instead of being cut off at the page's edge.
void CTroubleShootListDialog::WidenFor(std::string_view text, bool isHeading) const {
  const ClientDC dc(GetItem(IDC_REPORT_LINES));
  int width = 0;
  if (isHeading) {
    const ScopedSelection font(dc.Get(), m_hBoldFont.get());
    RECT room{};
    DrawTextA(dc.Get(), text.data(), static_cast<int>(text.size()), &room, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    width = room.right;
  } else {
    width = LinkTextWidth(dc.Get(), m_hPlainFont.get(), m_hLinkFont.get(), text);
  }
  if (width > SendItemMessage(IDC_REPORT_LINES, LB_GETHORIZONTALEXTENT)) {
    SendItemMessage(IDC_REPORT_LINES, LB_SETHORIZONTALEXTENT, width);
  }
}

Dialog::Handled CTroubleShootListDialog::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_SETCURSOR:
      return OnSetCursor();
    case WM_SIZE:
      SetWindowPos(GetItem(IDC_REPORT_LINES), nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    default:
      return Dialog::ProcessWindowMessage(message, wParam, lParam);
  }
}

void CTroubleShootListDialog::OnInitDialog() {
  // The list has sent its WM_MEASUREITEM before this object was attached.
  SendItemMessage(IDC_REPORT_LINES, LB_SETITEMHEIGHT, 0, m_nItemHeight);
  SetWindowSubclass(GetItem(IDC_REPORT_LINES), ListProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void CTroubleShootListDialog::OnDrawItem(const DRAWITEMSTRUCT& item) const {
  const std::string line = StoredLine(static_cast<int>(item.itemID));
  if (line.size() <= kMarkerCount) return;
  const std::string text = line.substr(kMarkerCount);
  RECT place = item.rcItem;
  if (line.starts_with(kHeadingMarkers)) {
    const ScopedSelection font(item.hDC, m_hBoldFont.get());
    DrawTextA(item.hDC, text.c_str(), -1, &place, DT_NOPREFIX);
  } else {
    DrawLinkText(item.hDC, m_hPlainFont.get(), m_hLinkFont.get(), text, place);
  }
}

Dialog::Handled CTroubleShootListDialog::OnSetCursor() const {
  if (!LinkAt(CursorPositionIn(GetItem(IDC_REPORT_LINES)))) return {};
  SetCursor(m_hHandCursor);
  return TRUE;
}

void CTroubleShootListDialog::OnListLButtonDown(POINT point) const {
  if (const auto link = LinkAt(point)) MessageBoxA(Window(), link->c_str(), "", MB_OK);
}

LRESULT CALLBACK CTroubleShootListDialog::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                                   DWORD_PTR page) {
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, ListProc, id);
  if (message != WM_LBUTTONDOWN) return DefSubclassProc(list, message, wParam, lParam);
  // Not passed on: a report's lines cannot be selected.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  WithoutThrowing([&] { reinterpret_cast<const CTroubleShootListDialog*>(page)->OnListLButtonDown(point); });
  return 0;
}

std::string CTroubleShootListDialog::StoredLine(int index) const {
  const LRESULT length = SendItemMessage(IDC_REPORT_LINES, LB_GETTEXTLEN, index);
  if (length <= 0) return {};
  std::string line(length, '\0');
  SendItemMessage(IDC_REPORT_LINES, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line.data()));
  return line.substr(0, line.find('\0'));
}

std::optional<std::string> CTroubleShootListDialog::LinkAt(POINT point) const {
  const LRESULT nearest = SendItemMessage(IDC_REPORT_LINES, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
  const bool isOutside = HIWORD(nearest) != 0;
  const std::string line = StoredLine(LOWORD(nearest));
  if (isOutside || line.size() <= kMarkerCount) return {};
  RECT place{};
  SendItemMessage(IDC_REPORT_LINES, LB_GETITEMRECT, LOWORD(nearest), reinterpret_cast<LPARAM>(&place));
  // The list draws a line that it has scrolled sideways from left of its edge, but gives its place from the edge.
  place.left -= GetScrollPos(GetItem(IDC_REPORT_LINES), SB_HORZ);
  const ClientDC dc(Window());
  return HitTestLink(dc.Get(), m_hPlainFont.get(), m_hLinkFont.get(), line.substr(kMarkerCount), place, point);
}
