#include "control/dialogs/dialog_look.h"

#include "platform/module.h"
#include "resources/pictures_ids.h"

int PixelsOfPoints(int points) { return MulDiv(points, GetDeviceCaps(ClientDC(nullptr).Get(), LOGPIXELSY), 72); }

UniqueGdiObject<HFONT> MakeVerdana(int height, FontStyle style) {
  return UniqueGdiObject<HFONT>(CreateFontA(height, 0, 0, 0, style == FontStyle::kBold ? FW_BOLD : FW_NORMAL,
                                            style == FontStyle::kItalic, style == FontStyle::kUnderlined, FALSE,
                                            DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                            FF_SWISS, "Verdana"));
}

HCURSOR LoadHandCursor() { return LoadCursorA(LibraryInstance(), MAKEINTRESOURCEA(IDC_POINTING_HAND)); }

POINT CursorPositionIn(HWND window) {
  POINT position{};
  GetCursorPos(&position);
  ScreenToClient(window, &position);
  return position;
}

LRESULT UseWhiteBackground(WPARAM dc) {
  SetBkColor(reinterpret_cast<HDC>(dc), kWhite);
  return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}
