// The fonts, the cursor and the white background of the troubleshooter and the About box.
#pragma once

#include <windows.h>

#include "platform/handle.h"

inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);

enum class FontStyle { kPlain, kBold, kItalic, kUnderlined };

int PixelsOfPoints(int points);
// `height` in pixels, as CreateFont takes it: of the characters when negative, of the whole cell when positive.
UniqueGdiObject<HFONT> MakeVerdana(int height, FontStyle style);

// Shared, so never destroyed.
HCURSOR LoadHandCursor();
// In the window's client coordinates.
POINT CursorPositionIn(HWND window);

// The answer to WM_CTLCOLORDLG and WM_CTLCOLORSTATIC.
LRESULT UseWhiteBackground(WPARAM dc);
