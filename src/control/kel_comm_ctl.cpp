// The control's life, and the comm object that it works on.
#include "control/kel_comm_ctl.h"

#include "control/collections.h"
#include "control/script_extension.h"
#include "core/comm_window.h"
#include "platform/debug_report.h"

namespace {

constexpr wchar_t kProgId[] = L"Portwright.CommControl.1";

FONTDESC DefaultFont() {
  static wchar_t face[] = L"Terminal";
  FONTDESC font{sizeof(FONTDESC), face, {}, FW_NORMAL, OEM_CHARSET, FALSE, FALSE, FALSE};
  font.cySize.int64 = 10 * 10000;  // points, as a currency
  return font;
}

}  // namespace

// The script extension and the telephony wrapper are made before the hidden comm object, since they are members that
// never change and are built before this body runs. Neither needs a comm window: the script extension only keeps the
// control, and the telephony thread hands its messages to this thread, which handles none before the constructor has
// returned.
CKelCommCtl::CKelCommCtl()
    : m_ctlCommObject(Lifetime(), std::bind_front(&CKelCommCtl::OnTerminalMessage, this)),
      m_pScriptExtension(CreateObject<CScriptExtension>()),
      m_pTapiApp(std::make_unique<CTapiApp>(*this)) {
  m_pScriptExtension->SetControl(this);
  CreateHiddenCommObject();
}

CKelCommCtl::~CKelCommCtl() {
  DestroyHiddenCommObject();
  m_pScriptExtension->SetControl(nullptr);
}

HRESULT CKelCommCtl::FinalConstruct() {
  m_pCommPorts = WithoutThrowing([] { return CreateObject<CCommPort>(); });
  m_pLocations = CreateObject<CTapiLocation>();
  SetDefaults();
  return S_OK;
}

void CKelCommCtl::SetDefaults() {
  Font().Create(DefaultFont());
  ApplyProperties();
}

void CKelCommCtl::FinalRelease() {
  m_isReleased = true;
  put_PortOpen(VARIANT_FALSE);
  m_pTapiApp->Shutdown();
  DestroyHiddenCommObject();
  DestroyControlWindow();
}

void* CKelCommCtl::FindInterface(REFIID iid) {
  void* found = FindAmong<IKelComm, IDispatch, ISupportErrorInfo>(this, iid);
  return found ? found : FindControlInterface(iid);
}

void CKelCommCtl::Fail(HRESULT result, std::string_view description) {
  SetErrorInformation(description, kProgId, CLSID_KelComm);
  throw ComError(result);
}

void CKelCommCtl::CreateHiddenCommObject() {
  m_hWndNonVisibleControl = CreateCommObject(nullptr);
  if (!m_hWndNonVisibleControl) ReportAssertion("KelCommCtl", __LINE__, "::IsWindow(m_hWndNonVisibleControl)");
  SetOwnerControl(m_hWndNonVisibleControl, this);
}

void CKelCommCtl::DestroyHiddenCommObject() {
  const HWND window = std::exchange(m_hWndNonVisibleControl, nullptr);
  if (!window) return;
  SetEventHandler(window, nullptr);
  DestroyWindow(window);
}

HWND CKelCommCtl::GetCommWindow() const {
  return m_hWndNonVisibleControl ? m_hWndNonVisibleControl : m_ctlCommObject.Handle();
}

void CKelCommCtl::ApplyProperties() {
  const HWND window = GetCommWindow();
  if (!window) return;
  SetOwnerControl(window, this);
  const auto loading = WhileLoading();
  PushProperties(window);
  PushFont(true);
  EnableWindow(window, m_properties.Enabled);
  UpdateStatus();
  const std::string name = AmbientDisplayName();
  m_pszObjectName = name.empty() ? "KelComm" : name;
  SetObjectName(window, m_pszObjectName.c_str());
}

void CKelCommCtl::PushProperties(HWND window) {
  const StoredProperties& stored = m_properties;
  SetAutoProcess(window, stored.AutoProcess);
  SetAutoScroll(window, stored.AutoScroll);
  SetAutoSize(window, AutoSize_None, nullptr);  // the container has just chosen the size
  SetBackspace(window, stored.BackSpace);
  SetCaptureFilename(window, stored.CaptureFilename.Ansi().c_str());
  SetCaptureMode(window, stored.CaptureMode);
  SetCarrierTimeOut(window, stored.CDTimeOut);
  SetColorFilter(window, stored.ColorFilter);
  SetColor(window, stored.colors);
  PushScrollBackLimit(window);
  // A width that the screen refused while it had more rows may fit now.
  HoldLoadedScrollBack(stored.Columns);
  SetColumns(window, stored.Columns);
  SetCommEcho(window, stored.CommEcho);
  SetCommPort(window, m_szPortName.c_str());
  ApplyTracelyFlags();
  SetCTSTimeOut(window, stored.CTSTimeOut);
  SetDialMode(window, stored.DialMode);
  SetDialTimeOut(window, stored.DialTimeOut);
  SetDSRTimeOut(window, stored.DSRTimeOut);
  SetEcho(window, stored.Echo);
  SetEmulation(window, stored.TerminalEmulation());
  SetEndOfLineMode(window, stored.EndOfLineMode);
  SetHandshaking(window, stored.Handshaking);
  SetInBufferSize(window, stored.InBufferSize);
  SetInputEcho(window, stored.InputEcho);
  SetInputTimeOut(window, stored.InTimeOut);
  SetOutputTimeOut(window, stored.OutTimeOut);
  SetLookUpTimeOut(window, stored.LookUpTimeOut);
  SetModemOptions(window, m_szModemOptions.c_str());
  SetNullDiscard(window, stored.NullDiscard);
  SetOutBufferSize(window, stored.OutBufferSize);
  SetParityReplace(window, stored.ParityCharacter());
  SetRows(window, stored.Rows);
  SetRThreshold(window, stored.RThreshold);
  SetRTS(window, TRUE);  // whatever RTSEnable was: hosts count on a form that starts with the line on
  HoldLoadedScrollBack(GetColumns(window));
  SetScrollRows(window, stored.ScrollRows);
  SetSettings(window, stored.Settings.Ansi().c_str());
  SetSThreshold(window, stored.SThreshold);
  SetProtocol(window, stored.XferProtocol);
  SetTransferDialogType(window, stored.XferStatusDialog);
  SetAutoZModem(window, stored.AutoZModem);
  SetXferPath(window, stored.XferPath.Ansi().c_str());
  SetResumeMethod(window, stored.ResumeMethod);
  SetLookUpText(window, stored.LookUpText.Ansi().c_str(), stored.LookUpSeparator);
  SetLookUpInputLen(window, stored.LookUpInputLen);
}

void CKelCommCtl::ApplyTracelyFlags() {
  const HWND window = GetCommWindow();
  SetTracelyInput(window, m_properties.Tracely && m_properties.TracelyInput);
  SetTracelyOutput(window, m_properties.Tracely && m_properties.TracelyOutput);
  SetTracelyTransfer(window, m_properties.Tracely && m_properties.TracelyTransfer);
}

void CKelCommCtl::PushFont(bool redraw) {
  SendMessageA(GetCommWindow(), WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), redraw);
}

void CKelCommCtl::FillPortCombo(HWND combo) {
  if (!m_pCommPorts) return;
  m_pCommPorts->Refresh(*m_pTapiApp);
  m_pCommPorts->FillComboBox(combo);
}
