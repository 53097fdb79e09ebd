#include "control/dialogs/file_dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include "platform/format.h"
#include "platform/module.h"
#include "platform/scope.h"
#include "resources/small_dialogs_ids.h"

namespace {

constexpr size_t kLongestPath = MAX_PATH - 1;

// By the values of XferProtocol.
constexpr const char* kProtocolNames[] = {"XModem Checksum", "XModem CRC", "XModem 1K", "YModem",
                                          "YModem-G",        "ZModem",     "Kermit"};

}  // namespace

FileDialog::FileDialog(HWND parent, int templateId, int pathItem, int protocol)
    : CMyDialog(parent, templateId), m_pathItem(pathItem), m_nProtocol(protocol) {}

void FileDialog::OnInitDialog() {
  SetItemText(m_pathItem, Path());
  AddComboStrings(IDC_FILE_PROTOCOL, kProtocolNames);
  SetComboSel(IDC_FILE_PROTOCOL, m_nProtocol);
}

void FileDialog::OnCommand(UINT code, UINT id) {
  if (id == IDOK) {
    Path() = GetItemText(m_pathItem, kLongestPath);
    m_nProtocol = GetComboSel(IDC_FILE_PROTOCOL);
    EndDlg(kAccepted);
  } else if (id == IDCANCEL) {
    EndDlg(kCancelled);
  } else if (id == IDC_FILE_BROWSE && code == BN_CLICKED) {
    if (const auto chosen = Browse(GetItemText(m_pathItem, kLongestPath))) SetItemText(m_pathItem, *chosen);
    FocusItem(m_pathItem);
  }
}

CSendFileDialog::CSendFileDialog(HWND parent, int protocol, std::string_view filename)
    : FileDialog(parent, IDD_SEND_FILE, IDC_FILE_NAME, protocol), m_szFilename(filename.substr(0, kLongestPath)) {}

std::optional<std::string> CSendFileDialog::Browse(const std::string& typed) const {
  char path[MAX_PATH];
  CopyText(typed, path, sizeof path);
  OPENFILENAMEA box{};
  box.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  box.hwndOwner = Window();
  box.hInstance = LibraryInstance();
  box.lpstrFilter = "All Files (*.*)\0*.*\0";
  box.lpstrFile = path;
  box.nMaxFile = sizeof path;
  box.lpstrTitle = "Send File";
  box.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
  box.lpstrDefExt = ".";
  if (!GetOpenFileNameA(&box)) return {};
  return path;
}

CReceiveFileDialog::CReceiveFileDialog(HWND parent, int protocol, std::string_view folder)
    : FileDialog(parent, IDD_RECEIVE_FILE, IDC_FILE_FOLDER, protocol), m_szFolder(folder.substr(0, kLongestPath)) {}

std::optional<std::string> CReceiveFileDialog::Browse(const std::string& typed) const {
  char path[MAX_PATH];
  CopyText(typed, path, sizeof path);
  BROWSEINFOA box{};
  box.hwndOwner = m_hWndParent;
  box.pszDisplayName = path;
  box.lpszTitle = "Receive Folder";
  box.ulFlags = BIF_RETURNONLYFSDIRS;
  // This dialog stays enabled. It has disabled the box's owner, so Windows would otherwise activate another program's
  // window when the box closes.
  ITEMIDLIST* const folder = SHBrowseForFolderA(&box);
  const ScopeExit freeFolder([&] { CoTaskMemFree(folder); });
  if (!folder || !SHGetPathFromIDListA(folder, path)) return {};
  return path;
}
