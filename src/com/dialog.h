// The base of every dialog and page: an object that is attached to its window from WM_INITDIALOG to WM_DESTROY.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>

class Dialog {
 public:
  // A template in the library's resources.
  explicit Dialog(int templateId) : m_nTemplateId(templateId) {}
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  // Destroys a window that is still there.
  virtual ~Dialog();

  // What was given to EndDlg, or -1 when the dialog cannot be made.
  int DoModal(HWND parent);
  // Modeless, or a child when the template says so. Null on failure.
  HWND Create(HWND parent);
  bool Destroy();

  // Null while there is none.
  HWND Window() const { return m_hWnd; }

  HWND GetItem(int id) const { return GetDlgItem(m_hWnd, id); }
  LRESULT SendItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void EnableItem(int id, bool enabled) const { EnableWindow(GetItem(id), enabled); }
  void ShowItem(int id, bool shown) const { ShowWindow(GetItem(id), shown ? SW_SHOW : SW_HIDE); }
  // Unlike SetFocus, this also moves the default button's frame.
  void FocusItem(int id) const { SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetItem(id)), TRUE); }

  // Cut to `most` characters. Of a combo box, what it shows.
  std::string GetItemText(int id, size_t most = std::string::npos) const;
  void SetItemText(int id, const std::string& text) const { SetDlgItemTextA(m_hWnd, id, text.c_str()); }
  // 0 when the text is no number.
  int GetItemInt(int id) const { return static_cast<int>(GetDlgItemInt(m_hWnd, id, nullptr, TRUE)); }
  void SetItemInt(int id, int value) const { SetDlgItemInt(m_hWnd, id, static_cast<UINT>(value), TRUE); }

  bool IsButtonChecked(int id) const { return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }
  void CheckButton(int id, bool checked) const { CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED); }

  void AddComboString(int id, const std::string& text) const;
  void AddComboStrings(int id, std::span<const char* const> texts) const;
  // -1 is no selection, and so is setting an index that the list lacks.
  int GetComboSel(int id) const { return SendItemMessage(id, CB_GETCURSEL); }
  void SetComboSel(int id, int index) const { SendItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(index)); }
  // Empty for an index that the list lacks.
  std::string GetComboEntry(int id, int index) const;
  // Selects the first entry behind `after` that begins with the text in either case, going round at the end of the
  // list, or else nothing.
  void SelectComboPrefix(int id, const std::string& text, int after = -1) const;

 protected:
  // The message's result, or nothing for the default processing.
  using Handled = std::optional<LRESULT>;

  // An exception from any of these three ends at the dialog procedure, and leaves the dialog open.
  // This one calls the other two, so an override passes on what it does not handle.
  virtual Handled ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnInitDialog() {}
  virtual void OnCommand(UINT /*code*/, UINT /*id*/) {}

  void EndDlg(int result) const { EndDialog(m_hWnd, result); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void SetMyWindow(HWND window);

  HWND m_hWnd = nullptr;
  const int m_nTemplateId;
};
