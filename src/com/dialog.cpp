#include "com/dialog.h"

#include <algorithm>

#include "platform/module.h"
#include "platform/scope.h"

namespace {

// A dialog procedure returns the result of these messages itself. For all others it returns whether there is one.
bool IsResultReturned(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG ||
         message == WM_CHARTOITEM || message == WM_VKEYTOITEM || message == WM_COMPAREITEM ||
         message == WM_QUERYDRAGICON;
}

}  // namespace

Dialog::~Dialog() {
  // Detached first: what the derived class had for handling messages is gone.
  const HWND window = m_hWnd;
  SetMyWindow(nullptr);
  if (window) DestroyWindow(window);
}

int Dialog::DoModal(HWND parent) {
  return DialogBoxParamA(LibraryInstance(), MAKEINTRESOURCEA(m_nTemplateId), parent, DialogProc,
                         reinterpret_cast<LPARAM>(this));
}

HWND Dialog::Create(HWND parent) {
  return CreateDialogParamA(LibraryInstance(), MAKEINTRESOURCEA(m_nTemplateId), parent, DialogProc,
                            reinterpret_cast<LPARAM>(this));
}

bool Dialog::Destroy() { return m_hWnd && DestroyWindow(m_hWnd); }

LRESULT Dialog::SendItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
  return SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
}

std::string Dialog::GetItemText(int id, size_t most) const {
  std::string text(std::min<size_t>(GetWindowTextLengthA(GetItem(id)), most), '\0');
  text.resize(GetDlgItemTextA(m_hWnd, id, text.data(), text.size() + 1));
  return text;
}

void Dialog::AddComboString(int id, const std::string& text) const {
  SendItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void Dialog::AddComboStrings(int id, std::span<const char* const> texts) const {
  for (const char* text : texts) AddComboString(id, text);
}

std::string Dialog::GetComboEntry(int id, int index) const {
  const LRESULT length = SendItemMessage(id, CB_GETLBTEXTLEN, index);
  if (length <= 0) return {};
  std::string text(length, '\0');
  text.resize(std::max<LRESULT>(SendItemMessage(id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data())), 0));
  return text;
}

void Dialog::SelectComboPrefix(int id, const std::string& text, int after) const {
  SetComboSel(id, SendItemMessage(id, CB_FINDSTRING, after, reinterpret_cast<LPARAM>(text.c_str())));
}

Dialog::Handled Dialog::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case WM_COMMAND:
      OnCommand(HIWORD(wParam), LOWORD(wParam));
      return 0;
    default:
      return {};
  }
}

INT_PTR CALLBACK Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_INITDIALOG) reinterpret_cast<Dialog*>(lParam)->SetMyWindow(window);
  const auto attached = [&] { return reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, GWLP_USERDATA)); };
  if (!attached()) return FALSE;

  // The handler may reach the host, which may destroy the object.
  const Handled result = WithoutThrowing([&] { return attached()->ProcessWindowMessage(message, wParam, lParam); });
  if (message == WM_DESTROY && attached()) attached()->SetMyWindow(nullptr);

  if (!result) return message == WM_INITDIALOG;
  if (IsResultReturned(message)) return *result;
  SetWindowLongPtrA(window, DWLP_MSGRESULT, *result);
  return TRUE;
}

void Dialog::SetMyWindow(HWND window) {
  if (m_hWnd) SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
  m_hWnd = window;
  if (m_hWnd) SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}
