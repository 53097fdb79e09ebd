// What the toolbar's buttons and DoCommand do.
#include <windows.h>

#include <commdlg.h>

#include <cstring>

#include "control/dialogs/about_box.h"
#include "control/dialogs/file_dialogs.h"
#include "control/dialogs/serial_port_properties.h"
#include "control/member_pattern.h"
#include "platform/format.h"
#include "platform/text.h"

namespace {

constexpr int kCurrencyUnitsPerTenth = 1000;

ComPtr<IFontDisp> FontOf(const LOGFONTA& face, int tenthsOfPoints) {
  std::wstring name = ToWide(face.lfFaceName);
  FONTDESC description{
      sizeof(FONTDESC), name.data(),     {}, static_cast<SHORT>(face.lfWeight), face.lfCharSet, face.lfItalic,
      face.lfUnderline, face.lfStrikeOut};
  description.cySize.int64 = LONGLONG{tenthsOfPoints} * kCurrencyUnitsPerTenth;
  ComPtr<IFontDisp> font;
  ThrowIfFailed(OleCreateFontIndirect(&description, IID_IFontDisp, font.PutVoid()));
  return font;
}

// Empty when it holds none, or another program has it open.
std::string GetClipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return {};
  const ScopeExit close([] { CloseClipboard(); });
  const HGLOBAL block = GetClipboardData(CF_TEXT);
  const auto* text = static_cast<const char*>(block ? GlobalLock(block) : nullptr);
  if (!text) return {};
  const ScopeExit unlock([&] { GlobalUnlock(block); });
  // Another program wrote it, perhaps without a terminator.
  return {text, strnlen(text, GlobalSize(block))};
}

}  // namespace

STDMETHODIMP CKelCommCtl::About() { return Run(ShowAboutBox); }

STDMETHODIMP CKelCommCtl::DoCommand(CommCommand command) {
  return Run([&] { RunCommand(command, CommandSource::kHost); });
}

void CKelCommCtl::OnButton(CommCommand command) {
  VARIANT_BOOL cancel = VARIANT_FALSE;
  if (command != CommCommand_SysInfo) {
    if (command != CommCommand_Copy && command != CommCommand_Paste) LogEvent("Command", Format("%d, False", command));
    m_fire.Fire_Command(command, cancel);
  }
  if (!cancel) RunCommand(command, CommandSource::kToolbar);
}

void CKelCommCtl::RunCommand(CommCommand command, CommandSource source) {
  switch (command) {
    case CommCommand_New:  // only an event, for the host to act on
      return;
    case CommCommand_Open:
      return OnOpen();
    case CommCommand_Save:
      return OnSave(source);
    case CommCommand_SaveAs:
      return OnSaveAs(source);
    case CommCommand_Copy:
      return OnCopy();
    case CommCommand_Paste:
      return OnPaste();
    case CommCommand_Connect:
      return OnConnect();
    case CommCommand_Disconnect:
      return OnDisconnect();
    case CommCommand_SendFile:
      return OnSendFile();
    case CommCommand_ReceiveFile:
      return OnReceiveFile();
    case CommCommand_Properties:
      OnProperties();
      return;
    case CommCommand_Font:
      return OnFont();
    case CommCommand_PortProperties:
      return OnPortProperties();
    case CommCommand_SysInfo:
      ShowSysInfo();
      return;
  }
}

void CKelCommCtl::OnCopy() {
  if (GetSelectionLength(GetCommWindow()) > 0) CopySelectionToClipboard(GetCommWindow());
}

void CKelCommCtl::OnPaste() {
  const HWND window = GetCommWindow();
  if (const std::string text = GetClipboardText(window); !text.empty()) OutputBytes(window, text);
}

void CKelCommCtl::OnConnect() {
  if (GetPortOpen(GetCommWindow())) return;
  long mode = PW_AUTO_NONE;
  get_AutoProcess(&mode);
  put_AutoProcess(PW_AUTO_NONE);
  put_PortOpen(VARIANT_TRUE);
  put_AutoProcess(mode);
  UpdateStatus();
}

void CKelCommCtl::OnSendFile() {
  CSendFileDialog dialog(DialogOwner(), GetProtocol(GetCommWindow()), "");
  if (dialog.DoModal() != CMyDialog::kAccepted) return;
  put_XferProtocol(static_cast<XferProtocol>(dialog.GetProtocol()));
  Upload(GetCommWindow(), dialog.GetFilename().c_str());
  m_properties.AbortTransfer = false;
}

void CKelCommCtl::OnReceiveFile() {
  CReceiveFileDialog dialog(DialogOwner(), GetProtocol(GetCommWindow()), m_properties.XferPath.Ansi());
  if (dialog.DoModal() != CMyDialog::kAccepted) return;
  put_XferProtocol(static_cast<XferProtocol>(dialog.GetProtocol()));
  put_XferPath(Bstr(dialog.GetFolder()).Get());
  Download(GetCommWindow(), "");
  m_properties.AbortTransfer = false;
}

void CKelCommCtl::OnFont() {
  LOGFONTA face{};
  CHOOSEFONTA chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = DialogOwner();
  chooser.lpLogFont = &face;
  chooser.Flags = CF_SCREENFONTS | (GetObjectA(Font().Handle(), sizeof face, &face) ? CF_INITTOLOGFONTSTRUCT : 0);
  if (ChooseFontA(&chooser)) put_Font(FontOf(face, chooser.iPointSize).Get());
}

void CKelCommCtl::OnPortProperties() {
  if (const DWORD device = m_pTapiApp->FindModem(m_szPortName); device != CTapiApp::kNoDevice) {
    m_pTapiApp->ShowConfigDialog(device, ControlWindow());
  } else {
    std::string settings = SettingsOf(GetCommWindow());
    int handshaking = GetHandshaking(GetCommWindow());
    if (CSerialPortProperties(&settings, &handshaking).DoModal(GetActiveWindow()) != 0) {
      SetSettings(GetCommWindow(), settings.c_str());
      SetHandshaking(GetCommWindow(), handshaking);
    }
  }
  UpdateStatus();
}
