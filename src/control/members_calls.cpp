// Dialling, answering and hanging up through the Telephony API.
#include "control/dialogs/dial_dialog.h"
#include "control/property_guard.h"

namespace {

// PortOpen's own and its guard's.
constexpr ULONG kReferencesOfADial = 2;

ULONG CountReferences(IUnknown& object) {
  object.AddRef();
  return object.Release();
}

// The box of a dial, for a scope.
class DialStatus {
 public:
  DialStatus(long mode, HWND parent, IKelComm* control) : m_box(parent, control) {
    if (mode != StatusDialog_Hidden) m_box.Create(false);
    // A form that the host has disabled is not this box's to enable.
    if (const HWND form = GetAncestor(parent, GA_ROOT); mode == StatusDialog_Modal && IsWindowEnabled(form)) {
      m_disabledForm = form;
      EnableWindow(form, FALSE);
    }
  }
  DialStatus(const DialStatus&) = delete;
  DialStatus& operator=(const DialStatus&) = delete;

  ~DialStatus() {
    // First, or Windows activates another program's window in the box's place.
    if (m_disabledForm) EnableWindow(m_disabledForm, TRUE);
    m_box.Destroy();
    if (m_disabledForm) SetActiveWindow(m_disabledForm);
  }

 private:
  CDialDialog m_box;
  HWND m_disabledForm = nullptr;
};

}  // namespace

DWORD CKelCommCtl::FindPortsDevice() const {
  if (!m_szPortName.empty()) return m_pTapiApp->FindModem(m_szPortName);
  DWORD device = 0;
  return m_pTapiApp->FindNextDataModem(device) ? device : CTapiApp::kNoDevice;
}

void CKelCommCtl::DialPhoneNumber(DWORD device) {
  const std::string number = m_properties.PhoneNumber.Ansi();
  if (number.empty()) {
    m_bstrPortStatus = Bstr("Phone number required");
    return;
  }
  const CPropertyGuard guard(*this, "PortOpen");
  m_bstrPortStatus = Bstr(Format("Dialing %s", number.c_str()));
  m_bTapiConnected = true;
  m_wasHeldAtDial = CountReferences(Lifetime()) > kReferencesOfADial;
  UpdateStatus();

  const DialStatus box(m_properties.DialStatusDialog, GetParent(GetCommWindow()), this);
  if (!m_pTapiApp->Dial(device, number, GetSettingsBaud(GetCommWindow()))) {
    // A handler may have cancelled the dial and made another connection.
    if (GetPortOpen(GetCommWindow())) return;
    m_bTapiConnected = false;
    m_bstrPortStatus = Bstr(m_pTapiApp->GetLastErrorText());
  } else if (OnTapiConnect(m_pTapiApp->GetCommHandle())) {
    NotifyEvent(PW_EVENT_CARRIER);
  } else {
    m_pTapiApp->HangUp();
    m_bstrPortStatus = Bstr(CTapiApp::kConnectionUnavailable);
  }
}

// An aggregate may give any number for its references, so only a count that has fallen is believed.
bool CKelCommCtl::IsDialAbandoned() { return m_wasHeldAtDial && CountReferences(Lifetime()) <= kReferencesOfADial; }

bool CKelCommCtl::OnTapiConnect(HANDLE port) {
  if (!IsHandle(port)) return false;
  if (!GetCommWindow()) CloseHandle(port);  // else the comm object closes it, also when it cannot use it
  // First, because the comm object polls the port of a call.
  m_bTapiConnected = true;
  SetCommID(GetCommWindow(), port);
  m_bTapiConnected = GetPortOpen(GetCommWindow());
  if (m_bTapiConnected) m_bstrPortStatus = Bstr("Connected");
  UpdateStatus();
  return m_bTapiConnected;
}

void CKelCommCtl::OnTapiDisconnect() {
  SetCommID(GetCommWindow(), INVALID_HANDLE_VALUE);
  m_bTapiConnected = false;
  m_bstrPortStatus = Bstr("Disconnected");
  UpdateStatus();
}

bool CKelCommCtl::EndConnection() {
  const bool wasConnected = IsConnected();
  const bool hasEnded = m_pTapiApp->HangUp();
  // A handler that hangs up whenever the carrier changes would otherwise call itself without end.
  if (wasConnected || !m_isAnnouncingHangUp) {
    const ScopeExit restore([&, was = std::exchange(m_isAnnouncingHangUp, true)] { m_isAnnouncingHangUp = was; });
    NotifyEvent(PW_EVENT_CARRIER);
  }
  return hasEnded;
}

STDMETHODIMP CKelCommCtl::get_HangUp(VARIANT_BOOL* value) {
  return Get("HangUp", value, [&](HWND) { return EndConnection(); });
}

STDMETHODIMP CKelCommCtl::get_AnswerCalls(VARIANT_BOOL* value) {
  return Get("AnswerCalls", value, m_pTapiApp->IsAnswering());
}

STDMETHODIMP CKelCommCtl::put_AnswerCalls(VARIANT_BOOL value) {
  return Run([&] {
    const bool answers = FromHost(value);
    if (answers == m_pTapiApp->IsAnswering()) return LogPut("AnswerCalls (no change) ", answers);
    const DWORD device = m_pTapiApp->FindModem(m_szPortName);
    if (device == CTapiApp::kNoDevice) return LogPut("AnswerCalls (modem not found) ", answers);
    const bool hasChanged = m_pTapiApp->SetAnswer(answers, device) == answers;
    LogPut(hasChanged ? "AnswerCalls (succeeded) " : "AnswerCalls (failed) ", answers);
  });
}

STDMETHODIMP CKelCommCtl::TranslatePhoneNumber(BSTR number, BSTR* translated) {
  return Get(kUnlogged, translated, [&](HWND) {
    const DWORD device = FindPortsDevice();
    return device == CTapiApp::kNoDevice ? "" : m_pTapiApp->TranslatePhoneNumber(device, AnsiTextOf(number));
  });
}
