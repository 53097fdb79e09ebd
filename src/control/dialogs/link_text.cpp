#include "control/dialogs/link_text.h"

#include <climits>
#include <vector>

#include "platform/format.h"
#include "platform/handle.h"

namespace {

constexpr COLORREF kPlainColour = RGB(0, 0, 0);
constexpr COLORREF kLinkColour = RGB(0, 0, 192);
// An ampersand in a path or a modem's name is no mnemonic.
constexpr UINT kTextFormat = DT_SINGLELINE | DT_NOPREFIX;

struct Segment {
  std::string_view shown;
  std::optional<std::string_view> hidden;  // of a link
};

std::vector<Segment> SegmentsOf(std::string_view text) {
  const std::vector<std::string_view> pieces = Split(text, '|');
  std::vector<Segment> segments;
  size_t i = 0;
  for (; i + 3 < pieces.size(); i += 3) {
    segments.push_back({pieces[i], {}});
    segments.push_back({pieces[i + 2], pieces[i + 1]});
  }
  segments.push_back({text.substr(pieces[i].data() - text.data()), {}});
  return segments;
}

// Takes the room that the text needs from the left of `rest`.
RECT TakeRoom(HDC dc, std::string_view text, RECT& rest) {
  if (text.empty()) return {};
  RECT room = rest;
  DrawTextA(dc, text.data(), text.size(), &room, kTextFormat | DT_CALCRECT);
  rest.left = room.right;
  return room;
}

void DrawTextSegment(HDC dc, std::string_view text, RECT& rest) {
  DrawTextA(dc, text.data(), text.size(), &rest, kTextFormat);
  TakeRoom(dc, text, rest);
}

bool HitTestSegment(POINT point, HDC dc, std::string_view text, RECT& rest) {
  const RECT room = TakeRoom(dc, text, rest);
  return PtInRect(&room, point);
}

}  // namespace

void DrawLinkText(HDC dc, HFONT plainFont, HFONT linkFont, std::string_view text, RECT place) {
  for (const auto& [shown, hidden] : SegmentsOf(text)) {
    const ScopedSelection font(dc, hidden ? linkFont : plainFont);
    SetTextColor(dc, hidden ? kLinkColour : kPlainColour);
    DrawTextSegment(dc, shown, place);
  }
}

int LinkTextWidth(HDC dc, HFONT plainFont, HFONT linkFont, std::string_view text) {
  RECT rest{0, 0, INT_MAX / 2, INT_MAX / 2};
  for (const auto& [shown, hidden] : SegmentsOf(text)) {
    const ScopedSelection font(dc, hidden ? linkFont : plainFont);
    TakeRoom(dc, shown, rest);
  }
  return rest.left;
}

std::optional<std::string> HitTestLink(HDC dc, HFONT plainFont, HFONT linkFont, std::string_view text, RECT place,
                                       POINT point) {
  for (const auto& [shown, hidden] : SegmentsOf(text)) {
    const ScopedSelection font(dc, hidden ? linkFont : plainFont);
    if (HitTestSegment(point, dc, shown, place)) return std::optional<std::string>(hidden);
  }
  return {};
}
