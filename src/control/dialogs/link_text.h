// A line of text with links in it: "x|hidden|label|y" shows x, then the link "label", then y. Bars that complete no
// link are plain text.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

void DrawLinkText(HDC dc, HFONT plainFont, HFONT linkFont, std::string_view text, RECT place);
// In pixels, as DrawLinkText draws it.
int LinkTextWidth(HDC dc, HFONT plainFont, HFONT linkFont, std::string_view text);

// The hidden text of the link whose label the point lies on.
std::optional<std::string> HitTestLink(HDC dc, HFONT plainFont, HFONT linkFont, std::string_view text, RECT place,
                                       POINT point);
