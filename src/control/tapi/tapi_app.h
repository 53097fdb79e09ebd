// A control's door to the Telephony API. All of it belongs to the control's thread: the message thread only fetches
// line messages and passes them over, so neither the line's state nor the control needs a lock.
#pragma once

#include <windows.h>

#include <unknwn.h>

#include <atomic>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/tapi/tapi_api.h"
#include "platform/log.h"
#include "platform/sync.h"
#include "platform/worker_thread.h"

// What the wrapper needs of the control that owns it.
class TapiOwner {
 public:
  // The wrapper holds a reference on it while it raises events, because a handler may release the host's.
  virtual IUnknown& Lifetime() = 0;
  // Whether a call, or a dial, holds the port.
  virtual bool IsTapiConnected() const = 0;
  // Whether nobody is left to use the call that is being dialled.
  virtual bool IsDialAbandoned() = 0;
  // Takes over the port handle of a call. False when that leaves it without a port.
  virtual bool OnTapiConnect(HANDLE port) = 0;
  // Gives up the port, whatever it is.
  virtual void OnTapiDisconnect() = 0;
  virtual void NotifyEvent(int code) = 0;
  virtual void UpdateStatus() = 0;

 protected:
  ~TapiOwner() = default;
};

struct DialingLocation {
  DWORD id;
  std::string name;
  DWORD countryId;
  std::string areaCode;
  bool isCurrent;
};

// No operation throws, and each fails at once while telephony is disabled. Names are cut to 255 characters.
class CTapiApp {
 public:
  static constexpr DWORD kNoDevice = 0xFFFFFFFF;
  static constexpr DWORD kNoLocation = 0xFFFFFFFF;
  static constexpr char kConnectionUnavailable[] = "Connection unavailable";

  // Does not call the owner, which may still be under construction.
  explicit CTapiApp(TapiOwner& owner);
  CTapiApp(const CTapiApp&) = delete;
  CTapiApp& operator=(const CTapiApp&) = delete;
  virtual ~CTapiApp();
  void Shutdown();

  bool IsDisabled() const { return m_bDisabled; }
  // The result of the initialisation.
  LONG GetLastErrorCode() const { return m_lLastError; }

  // Devices.
  DWORD GetDeviceCount() const;
  DWORD NegotiateAPIVersion(DWORD device) const;
  // These three return LINEMEDIAMODE_DATAMODEM or 0. A device that is no data modem has a name all the same.
  DWORD IsDataModem(DWORD device) const;
  DWORD GetModemName(DWORD device, std::string& name) const;
  DWORD GetModemName(DWORD device, std::string& name, std::string& providerInfo, DWORD& maximumRate) const;
  // Moves `device` to the first data modem at or after it.
  bool FindNextDataModem(DWORD& device) const;
  // Any device of that name, or kNoDevice.
  DWORD FindModem(const std::string& name) const;
  // In the order of the devices, without those that have no name.
  std::vector<std::string> GetDataModemNames() const;
  // Two letters from A to P for each byte. Any other text is refused.
  std::optional<std::string> GetDeviceConfig(DWORD device) const;
  void SetDeviceConfig(DWORD device, std::string_view text) const;
  void ShowConfigDialog(DWORD device, HWND owner) const;

  // Locations.
  std::optional<std::vector<DialingLocation>> GetLocationEntries() const;
  // kNoLocation when none has the name, 0 when there is no list.
  DWORD GetLocationID(const std::string& name) const;
  std::string GetCurrentLocationName() const;
  // 1 and an empty code when there is no current location.
  void GetCurrentLocationCountryIDAndAreaCode(DWORD& countryId, std::string& areaCode) const;
  bool SetCurrentLocation(const std::string& name) const;
  void AddCountriesToCombo(HWND combo) const;
  // The dialable form of a canonical number, or an empty text.
  std::string TranslatePhoneNumber(DWORD device, const std::string& number) const;

  // Calls. The host's handlers can run inside these, so the caller keeps the owner alive.
  bool Dial(DWORD device, const std::string& number, DWORD maximumRate);
  // One step of the dial's wait. False when the thread has been told to quit.
  bool PumpMessages();
  bool HangUp();
  // Whether answering is on afterwards, except that asking for no change gives true.
  bool SetAnswer(bool answer, DWORD device);
  bool IsAnswering() const { return m_bAnswering && !m_bThreadEnded; }
  // A new handle, which the caller closes, or INVALID_HANDLE_VALUE.
  HANDLE GetCommHandle() const;
  // Why the last dial or call ended.
  const char* GetLastErrorText() const { return m_pszLastError ? m_pszLastError : ""; }

 private:
  static constexpr size_t kLongestName = 255;
  static constexpr char kTelephonyUnavailable[] = "Telephony unavailable";

  enum class CallResult { kDialling, kConnected, kEnded };

  // The body's result, unless telephony is disabled or the body throws.
  template <class Result, class Body>
  Result Attempt(Result failure, const char* label, Body&& body) const noexcept {
    return m_bDisabled ? failure : TracedOr(failure, label, body);
  }

  bool Initialise();

  LONG OpenLine(DWORD device, DWORD privileges);
  bool StartAnswering(DWORD device);
  void StopAnswering();
  bool PlaceCall(DWORD device, const std::string& number, DWORD maximumRate);
  bool FailDial(const char* reason);
  LONG Remember(LONG request);
  bool EndCall();
  void Cancel();
  void GiveUpCallsPort();
  void ReleaseCall();
  LONG CloseLine();

  bool StartMessageThread();
  void StopMessageThread();
  void ThreadProc(const KernelEvent& stop);
  int TapiMessageLoop(const KernelEvent& stop);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LINEMESSAGE> TakeMessage();
  void HandleWaitingMessages();
  void HandleMessage(const LINEMESSAGE& message);
  void OnReply(LONG request, LONG result);
  void OnCallState(HCALL call, DWORD state, DWORD detail);
  void OnOffering(HCALL call);
  void OnConnected();
  void OnDisconnected(DWORD mode);
  void OnIdle();
  void ReleaseIdleCall();
  void OnThreadEnded();

  TapiOwner* const m_pControl;
  HLINEAPP m_hLineApp = 0;
  DWORD m_dwAPIVersion = TAPI_CURRENT_VERSION;
  DWORD m_cDevices = 0;
  LONG m_lLastError = 0;
  bool m_bDisabled = false;

  HLINE m_hLine = 0;
  DWORD m_dwDevice = kNoDevice;
  bool m_bAnswering = false;
  std::vector<LONG> m_requests;  // made on the open line and not yet replied to
  std::string m_szNumber;        // as it is dialled
  LONG m_lMakeCallRequest = 0;
  HCALL m_hPlacedCall = 0;  // TAPI writes it, on any thread, until it has replied
  HCALL m_hCall = 0;
  bool m_bDropped = false;  // the call is on its way to being idle
  bool m_bIdle = false;
  int m_nHandling = 0;  // more than one while a handler dispatches messages
  CallResult m_nCallResult = CallResult::kConnected;
  const char* m_pszLastError = nullptr;

  // Shared with the thread, for whose life the two handles do not change.
  HANDLE m_hTapiEvent = nullptr;  // TAPI's own
  HWND m_window = nullptr;
  CriticalSection m_messagesLock;
  std::deque<LINEMESSAGE> m_messages;
  std::atomic<bool> m_bThreadEnded = false;  // by itself, so that no call will be heard of again
  WorkerThread m_thread{2000};
};
