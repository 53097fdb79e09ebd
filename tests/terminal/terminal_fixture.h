#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/format.h"
#include "platform/handle.h"
#include "rig/comm_host.h"

#define ESC "\x1B"
#define CSI ESC "["

struct Cell {
  int row;
  int column;

  bool operator==(const Cell&) const = default;
  friend void PrintTo(const Cell& cell, std::ostream* out) { *out << cell.row << ":" << cell.column; }
};

// A VT100 of 10 by 4 cells in a fixed-pitch font, in a window that just holds it.
class TerminalTest : public testing::Test {
 protected:
  TerminalTest() {
    const ClientDC dc(nullptr);
    const ScopedSelection selection(dc.Get(), font.get());
    GetTextExtentPoint32A(dc.Get(), "x", 1, &cell);
    Restart();
  }

  // A new comm object.
  void Restart(int emulation = PW_EMULATION_VT100, int columns = 10, int rows = 4) {
    DestroyCommObject(comm);
    comm = CreateCommObject(host.Get());
    SetColumns(comm, columns);
    SetRows(comm, rows);
    SendMessageA(comm, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), 0);
    SetEmulation(comm, emulation);
    MoveWindow(comm, 0, 0, columns * cell.cx, rows * cell.cy, TRUE);
  }

  void Show() {
    ShowWindow(host.Get(), SW_SHOW);
    ShowWindow(comm, SW_SHOW);
    DispatchWaitingMessages();
  }

  // Sizes the client area, whichever bars that brings.
  void ShowCells(int columns, int rows) {
    const int across = columns < GetColumns(comm) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    const int down = rows < GetRows(comm) || GetScrollRows(comm) > 0 ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    MoveWindow(comm, 0, 0, columns * cell.cx + down, rows * cell.cy + across, TRUE);
  }

  void Print(const std::string& text) { TerminalPrintString(comm, text.c_str()); }
  void PrintLines(int count) {
    std::string text;
    for (int line = 0; line < count; ++line) text += Format("%d\r\n", line);
    Print(text);
  }

  std::string TextFrom(decltype(&GetContents) function, int size = 1 << 20) const {
    std::string text(size, '#');
    text.resize(function(comm, text.data(), size));
    return text;
  }

  // With a bar between rows, and without the blank rows at the end.
  static std::string Barred(std::string text) {
    for (size_t end; (end = text.find("\r\n")) != std::string::npos;) text.replace(end, 2, "|");
    return text.substr(0, text.find_last_not_of('|') + 1);
  }

  std::string Screen() const { return Barred(TextFrom(GetContents, 8192)); }
  std::string ScrollBack() const { return Barred(TextFrom(GetScrollContents, 8192)); }
  std::string Selected() const { return TextFrom(GetSelectionText); }
  Cell Cursor() const { return {GetCursorRow(comm), GetCursorColumn(comm)}; }
  Cell View() const { return {GetScrollPos(comm, SB_VERT), GetScrollPos(comm, SB_HORZ)}; }

  void Select(int start, int length) {
    SetSelectionStart(comm, start);
    SetSelectionLength(comm, length);
  }
  void Scroll(UINT message, int request, int position = 0) {
    SendMessageA(comm, message, MAKEWPARAM(request, position), 0);
  }
  // In the middle of a cell of the view.
  void Mouse(UINT message, Cell at, WPARAM keys = 0) {
    SendMessageA(comm, message, keys, MAKELPARAM(at.column * cell.cx + cell.cx / 2, at.row * cell.cy + cell.cy / 2));
  }

  UniqueGdiObject<HFONT> font{
      CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, OEM_CHARSET, 0, 0, NONANTIALIASED_QUALITY, FIXED_PITCH, "Terminal")};
  SIZE cell{};
  HostWindow host;
  HWND comm = nullptr;
};
