// The terminal's look, its behaviour and its text.
#include "control/member_pattern.h"

namespace {

constexpr DISPID kDispidColumns = 0x15;
constexpr DISPID kDispidEmulation = 0x32;

constexpr long kColorMask = 0x0F;
constexpr int kBackgroundShift = 4;

enum ScrollMode { kScrollNever, kScrollToRow, kScrollToColumn, kScrollToBoth, kScrollOnKeys };

ScrollMode ScrollModeOf(const StoredProperties& stored) {
  if (stored.AutoScrollColumn) return stored.AutoScrollRow ? kScrollToBoth : kScrollToColumn;
  if (stored.AutoScrollKeyboard) return kScrollOnKeys;
  return stored.AutoScrollRow ? kScrollToRow : kScrollNever;
}

// A text that cannot be held fails with E_OUTOFMEMORY rather than pass for an empty screen.
template <auto getText>
std::string WholeText(HWND window) {
  std::string text(getText(window, nullptr, 0), '\0');
  getText(window, text.data(), static_cast<int>(text.size()) + 1);
  return text;
}

// Gives a window the client area that another has with its frame.
void FitAround(HWND window, HWND model) {
  RECT bounds{};
  GetWindowRect(model, &bounds);
  AdjustWindowRectEx(&bounds, GetWindowLongA(window, GWL_STYLE), FALSE, GetWindowLongA(window, GWL_EXSTYLE));
  SetWindowPos(window, nullptr, 0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SizeAutomatically(HWND control, HWND terminal, AutoSize mode) {
  SetWindowPos(control, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (mode == AutoSize_Parent) FitAround(control, GetParent(control));
  SetAutoSize(terminal, mode, control);
  if (mode == AutoSize_Terminal) FitAround(control, terminal);
}

void SetStyleBit(HWND window, int index, LONG bit, bool isSet) {
  const LONG style = GetWindowLongA(window, index);
  SetWindowLongA(window, index, isSet ? style | bit : style & ~bit);
}

}  // namespace

STDMETHODIMP CKelCommCtl::putref_Font(IFontDisp* value) {
  return Run([&] { return Font().PutRef(value); });
}
STDMETHODIMP CKelCommCtl::put_Font(IFontDisp* value) {
  return Run([&] { return Font().Put(value); });
}
STDMETHODIMP CKelCommCtl::get_Font(IFontDisp** value) { return Font().Get(value); }

STDMETHODIMP CKelCommCtl::get_Enabled(VARIANT_BOOL* value) { return Get(kUnlogged, value, m_properties.Enabled); }
STDMETHODIMP CKelCommCtl::put_Enabled(VARIANT_BOOL value) {
  return PutStored(kUnlogged, m_properties.Enabled, value, EnableWindow);
}

STDMETHODIMP CKelCommCtl::get_BackColor(TerminalColor* value) {
  return Get("BackColor", value, [](HWND window) { return GetColor(window) >> kBackgroundShift; });
}

STDMETHODIMP CKelCommCtl::put_BackColor(TerminalColor value) {
  return Run([&] {
    m_properties.colors = (m_properties.colors & kColorMask) | (value & kColorMask) << kBackgroundShift;
    SetColor(GetCommWindow(), m_properties.colors);
    LogPut("BackColor", FromHost(value));
    // So that a form designer shows the new background at once.
    if (!AmbientUserMode().value_or(true)) SetContents(GetCommWindow(), "", 0);
  });
}

STDMETHODIMP CKelCommCtl::get_ForeColor(TerminalColor* value) {
  return Get("ForeColor", value, [](HWND window) { return GetColor(window) & kColorMask; });
}

STDMETHODIMP CKelCommCtl::put_ForeColor(TerminalColor value) {
  return Put("ForeColor", value, [&](HWND window, long color) {
    m_properties.colors = (m_properties.colors & ~kColorMask) | (color & kColorMask);
    SetColor(window, m_properties.colors);
  });
}

STDMETHODIMP CKelCommCtl::get_ColorFilter(ColorFilter* value) { return Get("ColorFilter", value, GetColorFilter); }
STDMETHODIMP CKelCommCtl::put_ColorFilter(ColorFilter value) {
  return PutStored("ColorFilter", m_properties.ColorFilter, value, SetColorFilter);
}

STDMETHODIMP CKelCommCtl::get_Columns(long* value) { return Get("Columns", value, GetColumns); }
STDMETHODIMP CKelCommCtl::put_Columns(long value) {
  const auto push = [&](HWND window, long columns) {
    HoldLoadedScrollBack(columns);
    SetColumns(window, columns);
  };
  return PutStored("Columns", m_properties.Columns, value, push, kDispidColumns);
}

STDMETHODIMP CKelCommCtl::get_Rows(long* value) { return Get("Rows", value, GetRows); }
STDMETHODIMP CKelCommCtl::put_Rows(long value) { return PutStored("Rows", m_properties.Rows, value, SetRows); }

STDMETHODIMP CKelCommCtl::get_ScrollRows(long* value) { return Get("ScrollRows", value, GetScrollRows); }
STDMETHODIMP CKelCommCtl::put_ScrollRows(long value) {
  MarkScrollBackLoaded(false);  // what the host asks for has only the screen's own limit
  return PutStored("ScrollRows", m_properties.ScrollRows, value, SetScrollRows);
}

STDMETHODIMP CKelCommCtl::get_Emulation(Emulation* value) { return Get("Emulation", value, m_properties.Emulation); }

STDMETHODIMP CKelCommCtl::put_Emulation(Emulation value) {
  const auto push = [&](HWND window, long) { SetEmulation(window, m_properties.TerminalEmulation()); };
  return PutStored("Emulation", m_properties.Emulation, value, push, kDispidEmulation);
}

STDMETHODIMP CKelCommCtl::get_EndOfLineMode(EndOfLineMode* value) {
  return Get("EndOfLineMode", value, GetEndOfLineMode);
}
STDMETHODIMP CKelCommCtl::put_EndOfLineMode(EndOfLineMode value) {
  return PutStored("EndOfLineMode", m_properties.EndOfLineMode, value, SetEndOfLineMode);
}

STDMETHODIMP CKelCommCtl::get_BackSpace(BackSpace* value) { return Get("BackSpace", value, GetBackspace); }
STDMETHODIMP CKelCommCtl::put_BackSpace(BackSpace value) {
  return PutStored("BackSpace", m_properties.BackSpace, value, SetBackspace);
}

STDMETHODIMP CKelCommCtl::get_CaptureFilename(BSTR* value) {
  return Get("CaptureFilename", value, m_properties.CaptureFilename);
}
STDMETHODIMP CKelCommCtl::put_CaptureFilename(BSTR value) {
  return PutStored("CaptureFilename", m_properties.CaptureFilename, value, SetCaptureFilename);
}

STDMETHODIMP CKelCommCtl::get_CaptureMode(CaptureMode* value) { return Get("CaptureMode", value, GetCaptureMode); }
STDMETHODIMP CKelCommCtl::put_CaptureMode(CaptureMode value) {
  return PutStored("CaptureMode", m_properties.CaptureMode, value, SetCaptureMode);
}

STDMETHODIMP CKelCommCtl::get_AutoScroll(long* value) {
  return Get("AutoScroll", value,
             [&](HWND window) { return window ? GetAutoScroll(window) : m_properties.AutoScroll; });
}

STDMETHODIMP CKelCommCtl::put_AutoScroll(long value) {
  return PutStored("AutoScroll", m_properties.AutoScroll, value, SetAutoScroll);
}

HRESULT CKelCommCtl::PutScrollFlag(const char* name, bool& field, VARIANT_BOOL value) {
  return PutStored(name, field, value, [&](HWND window, bool) { SetAutoScroll(window, ScrollModeOf(m_properties)); });
}

STDMETHODIMP CKelCommCtl::get_AutoScrollRow(VARIANT_BOOL* value) {
  return Get("AutoScrollRow", value, m_properties.AutoScrollRow);
}
STDMETHODIMP CKelCommCtl::put_AutoScrollRow(VARIANT_BOOL value) {
  return PutScrollFlag("AutoScrollRow", m_properties.AutoScrollRow, value);
}

STDMETHODIMP CKelCommCtl::get_AutoScrollColumn(VARIANT_BOOL* value) {
  return Get("AutoScrollColumn", value, m_properties.AutoScrollColumn);
}
STDMETHODIMP CKelCommCtl::put_AutoScrollColumn(VARIANT_BOOL value) {
  return PutScrollFlag("AutoScrollColumn", m_properties.AutoScrollColumn, value);
}

STDMETHODIMP CKelCommCtl::get_AutoScrollKeyboard(VARIANT_BOOL* value) {
  return Get("AutoScrollKeyboard", value, m_properties.AutoScrollKeyboard);
}
STDMETHODIMP CKelCommCtl::put_AutoScrollKeyboard(VARIANT_BOOL value) {
  return PutScrollFlag("AutoScrollKeyboard", m_properties.AutoScrollKeyboard, value);
}

STDMETHODIMP CKelCommCtl::get_AutoSize(AutoSize* value) { return Get("AutoSize", value, m_properties.AutoSize); }

STDMETHODIMP CKelCommCtl::put_AutoSize(AutoSize value) {
  return Run([&] {
    if (const HWND control = ControlWindow()) {
      const bool sizesItself = value == AutoSize_Terminal || value == AutoSize_Parent;
      if (!sizesItself && value != AutoSize_None) return;
      SetSizesItself(sizesItself);
      if (sizesItself) SizeAutomatically(control, GetCommWindow(), value);
    }
    m_properties.AutoSize = value;
  });
}

STDMETHODIMP CKelCommCtl::get_BorderStyle(CommBorderStyle* value) {
  return Get(kUnlogged, value, m_properties.BorderStyle);
}

STDMETHODIMP CKelCommCtl::put_BorderStyle(CommBorderStyle value) {
  return Run([&] {
    const bool hasBorder = value == BorderStyle_Single;
    m_properties.BorderStyle = hasBorder ? BorderStyle_Single : BorderStyle_None;
    const HWND window = GetCommWindow();
    SetStyleBit(window, GWL_STYLE, WS_BORDER, hasBorder);
    SetStyleBit(window, GWL_EXSTYLE, WS_EX_CLIENTEDGE, hasBorder);
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  });
}

STDMETHODIMP CKelCommCtl::get_Contents(BSTR* value) { return Get("Contents", value, WholeText<::GetContents>); }

STDMETHODIMP CKelCommCtl::put_Contents(BSTR value) {
  return Run([&] {
    const std::string text = AnsiTextOf(value);
    SetContents(GetCommWindow(), text.c_str(), static_cast<int>(text.size()));
    LogPutBytes("Contents", text);
  });
}

STDMETHODIMP CKelCommCtl::get_ScrollContents(BSTR* value) {
  return Get("ScrollContents", value, WholeText<::GetScrollContents>);
}
STDMETHODIMP CKelCommCtl::get_SelText(BSTR* value) { return Get("SelText", value, WholeText<::GetSelectionText>); }

STDMETHODIMP CKelCommCtl::ContentsAt(short column, short row, short length, BSTR* text) {
  return Get(kUnlogged, text, [&](HWND window) {
    const int columns = GetColumns(window);
    const int rows = GetRows(window);
    if (column < 0 || column >= columns || row < 0 || row >= rows || length <= 0) return std::string();
    return std::string(GetTextAt(window, column, row), std::min<int>(length, (rows - row) * columns - column));
  });
}

STDMETHODIMP CKelCommCtl::get_SelStart(long* value) { return Get("SelStart", value, GetSelectionStart); }
STDMETHODIMP CKelCommCtl::put_SelStart(long value) { return Put("SelStart", value, SetSelectionStart); }

STDMETHODIMP CKelCommCtl::get_SelLength(long* value) { return Get("SelLength", value, GetSelectionLength); }
STDMETHODIMP CKelCommCtl::put_SelLength(long value) { return Put("SelLength", value, SetSelectionLength); }

STDMETHODIMP CKelCommCtl::get_CursorRow(long* value) { return Get("CursorRow", value, GetCursorRow); }
STDMETHODIMP CKelCommCtl::put_CursorRow(long value) { return Put("CursorRow", value, SetCursorRow); }

STDMETHODIMP CKelCommCtl::get_CursorColumn(long* value) { return Get("CursorColumn", value, GetCursorColumn); }
STDMETHODIMP CKelCommCtl::put_CursorColumn(long value) { return Put("CursorColumn", value, SetCursorColumn); }

STDMETHODIMP CKelCommCtl::put_Display(BSTR value) { return Put("Display", value, TerminalPrintString); }

STDMETHODIMP CKelCommCtl::put_DisplayLine(BSTR value) {
  return Put("DisplayLine", value, [](HWND window, const char* text) {
    TerminalPrintString(window, text);
    TerminalPrintString(window, "\r\n");
  });
}
