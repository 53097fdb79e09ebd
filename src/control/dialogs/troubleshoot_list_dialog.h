#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/dialog.h"
#include "platform/handle.h"

// A report page of the troubleshooter: bold headings, and plain lines that may hold links (link_text.h).
class CTroubleShootListDialog : public Dialog {
 public:
  CTroubleShootListDialog();

  void AddLine(std::string_view text, bool isHeading = false) const;

 private:
  Handled ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnInitDialog() override;
  void OnDrawItem(const DRAWITEMSTRUCT& item) const;
  Handled OnSetCursor() const;
  void OnListLButtonDown(POINT point) const;
  static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR page);

  // With its markers. Empty for an index that the list lacks.
  std::string StoredLine(int index) const;
  void WidenFor(std::string_view text, bool isHeading) const;
  std::optional<std::string> LinkAt(POINT point) const;

  const int m_nTextHeight;
  const int m_nItemHeight;
  const UniqueGdiObject<HFONT> m_hBoldFont;
  const UniqueGdiObject<HFONT> m_hPlainFont;
  const UniqueGdiObject<HFONT> m_hLinkFont;
  const HCURSOR m_hHandCursor;
};
