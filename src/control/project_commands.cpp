// Saving a connection in a project file, and opening one.
#include <windows.h>

#include <commdlg.h>

#include "control/member_pattern.h"
#include "control/profile_file.h"
#include "platform/module.h"
#include "platform/text.h"

namespace {

struct FileChooser {
  BOOL(WINAPI* show)(OPENFILENAMEA*);
  const char* title;
  DWORD flags;
};

const FileChooser kOpenProject{GetOpenFileNameA, "Open Project", OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY};
const FileChooser kSaveProject{GetSaveFileNameA, "Save Project", OFN_EXPLORER | OFN_HIDEREADONLY};

// Leaves the name as it is when the user cancels.
bool ChooseProject(const FileChooser& chooser, HWND owner, Bstr& name) {
  char path[MAX_PATH] = "";
  CopyText(name.Ansi(), path, sizeof path);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  dialog.hwndOwner = owner;
  dialog.hInstance = LibraryInstance();
  dialog.lpstrFilter = "Communications Files (*.pwp)\0*.pwp\0All Files (*.*)\0*.*\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = sizeof path;
  dialog.lpstrTitle = chooser.title;
  dialog.lpstrDefExt = ".pwp";
  dialog.Flags = chooser.flags;
  if (!chooser.show(&dialog)) return false;
  name = Bstr(path);
  return true;
}

bool HasOrChooseProject(const FileChooser& chooser, HWND owner, Bstr& name) {
  return !name.Wide().empty() || ChooseProject(chooser, owner, name);
}

}  // namespace

STDMETHODIMP CKelCommCtl::get_ProjectFilename(BSTR* value) {
  return Get("ProjectFilename", value, m_properties.ProjectFilename);
}
STDMETHODIMP CKelCommCtl::put_ProjectFilename(BSTR value) {
  return PutStored("ProjectFilename", m_properties.ProjectFilename, value, kStoredOnly);
}

void CKelCommCtl::OnOpen() {
  if (!HasOrChooseProject(kOpenProject, DialogOwner(), m_properties.ProjectFilename)) return;
  const CProfileFile file(m_properties.ProjectFilename.Ansi());
  put_Settings(Bstr(file.GetString("Settings", "")).Get());
  put_CommPort(Variant(Bstr(file.GetString("Port", ""))));
  put_XferProtocol(static_cast<XferProtocol>(file.GetInt("Protocol", Protocol_ZModem)));
  put_PhoneNumber(Bstr(file.GetString("PhoneNumber", "")).Get());
}

void CKelCommCtl::OnSave(CommandSource source) {
  if (!HasOrChooseProject(kSaveProject, DialogOwner(), m_properties.ProjectFilename)) return;
  WriteProject(std::string(TextOf(GetCommPort(GetCommWindow()))), source);
}

void CKelCommCtl::OnSaveAs(CommandSource source) {
  if (ChooseProject(kSaveProject, DialogOwner(), m_properties.ProjectFilename)) WriteProject(m_szPortName, source);
}

void CKelCommCtl::WriteProject(const std::string& portName, CommandSource source) {
  const CProfileFile file(m_properties.ProjectFilename.Ansi());
  const std::string settings = SettingsOf(GetCommWindow());
  const std::string number = m_properties.PhoneNumber.Ansi();
  DWORD error = ERROR_SUCCESS;
  const auto note = [&](bool isWritten) {
    if (!isWritten && error == ERROR_SUCCESS) error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
  };
  note(file.WriteString("Settings", settings.c_str()));
  note(file.WriteString("PhoneNumber", m_properties.PhoneNumber.Get() ? number.c_str() : nullptr));
  note(file.WriteString("Port", portName.c_str()));
  note(file.WriteInt("Protocol", GetProtocol(GetCommWindow())));
  if (error == ERROR_SUCCESS) return;

  const std::string reason = SystemMessage(error);
  if (source == CommandSource::kHost) Fail(kControlError, reason);
  MessageBoxA(DialogOwner(), reason.c_str(), kSaveProject.title, MB_OK | MB_ICONERROR);
}
