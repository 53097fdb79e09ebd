// The ActiveX control. It does all its work through one comm object at a time: a hidden one until it has a window, and
// then the terminal inside that window. Everything here belongs to the thread that created it.
#pragma once

#include <memory>
#include <string>

#include "com/dispatch.h"
#include "com/error_info.h"
#include "com/object.h"
#include "com/ole_control.h"
#include "control/event_proxy.h"
#include "control/modem_info.h"
#include "control/properties.h"
#include "control/tapi/tapi_app.h"
#include "core/comm_record.h"

class CCommPort;
class CScriptExtension;
class CTapiLocation;

class CKelCommCtl final : public ComObject<Dispatch<IKelComm>, ErrorSupport<IKelComm>, OleControl>,
                          public CommOwner,
                          public TapiOwner {
 public:
  CKelCommCtl();

  // Null only when the system had no window to give. A handler can replace it, so ask again after a wait.
  HWND GetCommWindow() const;
  // Brings the status bar and the toolbar up to date with the connection.
  void UpdateStatus() override;
  // Raises an event by the way that the comm object's own take.
  void NotifyEvent(int code) override;
  // Has the form of a PortwrightEventHandler. The code is read from the comm object.
  static int CALLBACK OnCommEvent(HWND window, int controlId, int code);

  // Ends a member with a text for the host.
  [[noreturn]] static void Fail(HRESULT result, std::string_view description);

  // For the dialogs and the script extension.
  const StoredProperties& Stored() const { return m_properties; }
  const std::string& PortName() const { return m_szPortName; }
  CTapiApp& Telephony() const { return *m_pTapiApp; }
  void FillPortCombo(HWND combo);
  // What Input does, with these in place of InputLen and InputMode.
  Variant ReadInput(long length, long mode);

  // The members of the interfaces, by the file that defines them.

  // members_line.cpp
  STDMETHODIMP get_Settings(BSTR* value) override;
  STDMETHODIMP put_Settings(BSTR value) override;
  STDMETHODIMP get_CommPort(VARIANT* value) override;
  STDMETHODIMP put_CommPort(VARIANT value) override;
  STDMETHODIMP get_CommHandle(long* value) override;
  STDMETHODIMP put_CommHandle(long value) override;
  STDMETHODIMP get_CommID(long* value) override;
  STDMETHODIMP put_CommID(long value) override;
  STDMETHODIMP get_Handshaking(Handshaking* value) override;
  STDMETHODIMP put_Handshaking(Handshaking value) override;
  STDMETHODIMP get_NullDiscard(VARIANT_BOOL* value) override;
  STDMETHODIMP put_NullDiscard(VARIANT_BOOL value) override;
  STDMETHODIMP get_ParityReplace(BSTR* value) override;
  STDMETHODIMP put_ParityReplace(BSTR value) override;
  STDMETHODIMP get_Break(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Break(VARIANT_BOOL value) override;
  STDMETHODIMP get_DTRHolding(VARIANT_BOOL* value) override;
  STDMETHODIMP put_DTRHolding(VARIANT_BOOL value) override;
  STDMETHODIMP get_DTREnable(VARIANT_BOOL* value) override;
  STDMETHODIMP put_DTREnable(VARIANT_BOOL value) override;
  STDMETHODIMP get_RTSEnable(VARIANT_BOOL* value) override;
  STDMETHODIMP put_RTSEnable(VARIANT_BOOL value) override;
  STDMETHODIMP get_CTSHolding(VARIANT_BOOL* value) override;
  STDMETHODIMP get_DSRHolding(VARIANT_BOOL* value) override;
  STDMETHODIMP get_CDHolding(VARIANT_BOOL* value) override;
  STDMETHODIMP put_AllowSending(VARIANT_BOOL value) override;
  STDMETHODIMP get_CTSTimeOut(long* value) override;
  STDMETHODIMP put_CTSTimeOut(long value) override;
  STDMETHODIMP get_DSRTimeOut(long* value) override;
  STDMETHODIMP put_DSRTimeOut(long value) override;
  STDMETHODIMP get_CDTimeOut(long* value) override;
  STDMETHODIMP put_CDTimeOut(long value) override;
  STDMETHODIMP get_InBufferSize(long* value) override;
  STDMETHODIMP put_InBufferSize(long value) override;
  STDMETHODIMP get_OutBufferSize(long* value) override;
  STDMETHODIMP put_OutBufferSize(long value) override;
  STDMETHODIMP get_InBufferCount(long* value) override;
  STDMETHODIMP put_InBufferCount(long value) override;
  STDMETHODIMP get_OutBufferCount(long* value) override;
  STDMETHODIMP put_OutBufferCount(long value) override;
  STDMETHODIMP get_DialMode(DialMode* value) override;
  STDMETHODIMP put_DialMode(DialMode value) override;
  STDMETHODIMP get_DialTimeOut(long* value) override;
  STDMETHODIMP put_DialTimeOut(long value) override;

  // members_connection.cpp
  STDMETHODIMP get_PortOpen(VARIANT_BOOL* value) override;
  STDMETHODIMP put_PortOpen(VARIANT_BOOL value) override;
  STDMETHODIMP get_PortStatus(BSTR* value) override;
  STDMETHODIMP get_PhoneNumber(BSTR* value) override;
  STDMETHODIMP put_PhoneNumber(BSTR value) override;
  STDMETHODIMP get_DialStatusDialog(StatusDialog* value) override;
  STDMETHODIMP put_DialStatusDialog(StatusDialog value) override;
  STDMETHODIMP get_UseTAPI(VARIANT_BOOL* value) override;
  STDMETHODIMP put_UseTAPI(VARIANT_BOOL value) override;

  // members_calls.cpp
  STDMETHODIMP get_HangUp(VARIANT_BOOL* value) override;
  STDMETHODIMP get_AnswerCalls(VARIANT_BOOL* value) override;
  STDMETHODIMP put_AnswerCalls(VARIANT_BOOL value) override;
  STDMETHODIMP TranslatePhoneNumber(BSTR number, BSTR* translated) override;

  // members_processing.cpp
  STDMETHODIMP get_CommEvent(CommEvent* value) override;
  STDMETHODIMP get_CommError(CommError* value) override;
  STDMETHODIMP get_IgnoreOnComm(VARIANT_BOOL* value) override;
  STDMETHODIMP put_IgnoreOnComm(VARIANT_BOOL value) override;
  STDMETHODIMP get_RThreshold(long* value) override;
  STDMETHODIMP put_RThreshold(long value) override;
  STDMETHODIMP get_SThreshold(long* value) override;
  STDMETHODIMP put_SThreshold(long value) override;
  STDMETHODIMP get_Interval(long* value) override;
  STDMETHODIMP put_Interval(long value) override;
  STDMETHODIMP get_Notification(long* value) override;
  STDMETHODIMP put_Notification(long value) override;
  STDMETHODIMP get_AutoProcess(long* value) override;
  STDMETHODIMP put_AutoProcess(long value) override;
  STDMETHODIMP get_AutoReceive(VARIANT_BOOL* value) override;
  STDMETHODIMP put_AutoReceive(VARIANT_BOOL value) override;
  STDMETHODIMP get_AutoSend(VARIANT_BOOL* value) override;
  STDMETHODIMP put_AutoSend(VARIANT_BOOL value) override;
  STDMETHODIMP get_Echo(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Echo(VARIANT_BOOL value) override;
  STDMETHODIMP get_CommEcho(VARIANT_BOOL* value) override;
  STDMETHODIMP put_CommEcho(VARIANT_BOOL value) override;
  STDMETHODIMP get_InputEcho(VARIANT_BOOL* value) override;
  STDMETHODIMP put_InputEcho(VARIANT_BOOL value) override;
  STDMETHODIMP get_InputLen(long* value) override;
  STDMETHODIMP put_InputLen(long value) override;
  STDMETHODIMP get_InputMode(CommInputMode* value) override;
  STDMETHODIMP put_InputMode(CommInputMode value) override;
  STDMETHODIMP get_InTimeOut(long* value) override;
  STDMETHODIMP put_InTimeOut(long value) override;
  STDMETHODIMP get_OutTimeOut(long* value) override;
  STDMETHODIMP put_OutTimeOut(long value) override;
  STDMETHODIMP get_ShutDown(VARIANT_BOOL* value) override;
  STDMETHODIMP put_ShutDown(VARIANT_BOOL value) override;
  STDMETHODIMP get_Busy(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Pause(long value) override;
  STDMETHODIMP get_Tracely(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Tracely(VARIANT_BOOL value) override;
  STDMETHODIMP get_TracelyEvents(VARIANT_BOOL* value) override;
  STDMETHODIMP put_TracelyEvents(VARIANT_BOOL value) override;
  STDMETHODIMP get_TracelyInput(VARIANT_BOOL* value) override;
  STDMETHODIMP put_TracelyInput(VARIANT_BOOL value) override;
  STDMETHODIMP get_TracelyOutput(VARIANT_BOOL* value) override;
  STDMETHODIMP put_TracelyOutput(VARIANT_BOOL value) override;
  STDMETHODIMP get_TracelyProperties(VARIANT_BOOL* value) override;
  STDMETHODIMP put_TracelyProperties(VARIANT_BOOL value) override;
  STDMETHODIMP get_TracelyWarnings(VARIANT_BOOL* value) override;
  STDMETHODIMP put_TracelyWarnings(VARIANT_BOOL value) override;
  STDMETHODIMP get_TracelyTransfer(VARIANT_BOOL* value) override;
  STDMETHODIMP put_TracelyTransfer(VARIANT_BOOL value) override;

  // members_input_output.cpp
  STDMETHODIMP get_ComInput(VARIANT* value) override;
  STDMETHODIMP get_Input(VARIANT* value) override;
  STDMETHODIMP get_ComLineInput(BSTR* value) override;
  STDMETHODIMP get_LineInput(BSTR* value) override;
  STDMETHODIMP get_LookUp(long* value) override;
  STDMETHODIMP get_LookUpInput(BSTR* value) override;
  STDMETHODIMP get_LookUpInputLen(long* value) override;
  STDMETHODIMP put_LookUpInputLen(long value) override;
  STDMETHODIMP get_LookUpTimeOut(long* value) override;
  STDMETHODIMP put_LookUpTimeOut(long value) override;
  STDMETHODIMP get_LookUpSeparator(BSTR* value) override;
  STDMETHODIMP put_LookUpSeparator(BSTR value) override;
  STDMETHODIMP get_LookUpText(BSTR* value) override;
  STDMETHODIMP put_LookUpText(BSTR value) override;
  STDMETHODIMP get_InitModem(VARIANT_BOOL* value) override;
  STDMETHODIMP get_InitModemForAnswer(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Output(VARIANT value) override;
  STDMETHODIMP put_OutputLine(BSTR value) override;
  STDMETHODIMP put_OutputModem(BSTR value) override;

  // members_transfer.cpp
  STDMETHODIMP put_Upload(BSTR value) override;
  STDMETHODIMP put_Download(BSTR value) override;
  STDMETHODIMP get_AbortTransfer(VARIANT_BOOL* value) override;
  STDMETHODIMP put_AbortTransfer(VARIANT_BOOL value) override;
  STDMETHODIMP WaitUntilEndOfTransfer(VARIANT_BOOL* succeeded) override;
  STDMETHODIMP get_XferProtocol(XferProtocol* value) override;
  STDMETHODIMP put_XferProtocol(XferProtocol value) override;
  STDMETHODIMP get_XferStatusDialog(StatusDialog* value) override;
  STDMETHODIMP put_XferStatusDialog(StatusDialog value) override;
  STDMETHODIMP get_XferPath(BSTR* value) override;
  STDMETHODIMP put_XferPath(BSTR value) override;
  STDMETHODIMP get_AutoZModem(VARIANT_BOOL* value) override;
  STDMETHODIMP put_AutoZModem(VARIANT_BOOL value) override;
  STDMETHODIMP get_ResumeMethod(ResumeMethod* value) override;
  STDMETHODIMP put_ResumeMethod(ResumeMethod value) override;
  STDMETHODIMP get_XferDestFilename(BSTR* value) override;
  STDMETHODIMP put_XferDestFilename(BSTR value) override;
  STDMETHODIMP get_XferSourceFilename(BSTR* value) override;
  STDMETHODIMP get_XferFileSize(long* value) override;
  STDMETHODIMP get_XferTransferred(long* value) override;
  STDMETHODIMP get_XferStatus(XferStatus* value) override;
  STDMETHODIMP get_XferMessage(BSTR* value) override;

  // members_terminal.cpp
  STDMETHODIMP putref_Font(IFontDisp* value) override;
  STDMETHODIMP put_Font(IFontDisp* value) override;
  STDMETHODIMP get_Font(IFontDisp** value) override;
  STDMETHODIMP get_Enabled(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Enabled(VARIANT_BOOL value) override;
  STDMETHODIMP get_BackColor(TerminalColor* value) override;
  STDMETHODIMP put_BackColor(TerminalColor value) override;
  STDMETHODIMP get_ForeColor(TerminalColor* value) override;
  STDMETHODIMP put_ForeColor(TerminalColor value) override;
  STDMETHODIMP get_ColorFilter(ColorFilter* value) override;
  STDMETHODIMP put_ColorFilter(ColorFilter value) override;
  STDMETHODIMP get_Columns(long* value) override;
  STDMETHODIMP put_Columns(long value) override;
  STDMETHODIMP get_Rows(long* value) override;
  STDMETHODIMP put_Rows(long value) override;
  STDMETHODIMP get_ScrollRows(long* value) override;
  STDMETHODIMP put_ScrollRows(long value) override;
  STDMETHODIMP get_Emulation(Emulation* value) override;
  STDMETHODIMP put_Emulation(Emulation value) override;
  STDMETHODIMP get_EndOfLineMode(EndOfLineMode* value) override;
  STDMETHODIMP put_EndOfLineMode(EndOfLineMode value) override;
  STDMETHODIMP get_BackSpace(BackSpace* value) override;
  STDMETHODIMP put_BackSpace(BackSpace value) override;
  STDMETHODIMP get_CaptureFilename(BSTR* value) override;
  STDMETHODIMP put_CaptureFilename(BSTR value) override;
  STDMETHODIMP get_CaptureMode(CaptureMode* value) override;
  STDMETHODIMP put_CaptureMode(CaptureMode value) override;
  STDMETHODIMP get_AutoScroll(long* value) override;
  STDMETHODIMP put_AutoScroll(long value) override;
  STDMETHODIMP get_AutoScrollRow(VARIANT_BOOL* value) override;
  STDMETHODIMP put_AutoScrollRow(VARIANT_BOOL value) override;
  STDMETHODIMP get_AutoScrollColumn(VARIANT_BOOL* value) override;
  STDMETHODIMP put_AutoScrollColumn(VARIANT_BOOL value) override;
  STDMETHODIMP get_AutoScrollKeyboard(VARIANT_BOOL* value) override;
  STDMETHODIMP put_AutoScrollKeyboard(VARIANT_BOOL value) override;
  STDMETHODIMP get_AutoSize(AutoSize* value) override;
  STDMETHODIMP put_AutoSize(AutoSize value) override;
  STDMETHODIMP get_BorderStyle(CommBorderStyle* value) override;
  STDMETHODIMP put_BorderStyle(CommBorderStyle value) override;
  STDMETHODIMP get_Contents(BSTR* value) override;
  STDMETHODIMP put_Contents(BSTR value) override;
  STDMETHODIMP get_ScrollContents(BSTR* value) override;
  STDMETHODIMP get_SelText(BSTR* value) override;
  STDMETHODIMP ContentsAt(short column, short row, short length, BSTR* text) override;
  STDMETHODIMP get_SelStart(long* value) override;
  STDMETHODIMP put_SelStart(long value) override;
  STDMETHODIMP get_SelLength(long* value) override;
  STDMETHODIMP put_SelLength(long value) override;
  STDMETHODIMP get_CursorRow(long* value) override;
  STDMETHODIMP put_CursorRow(long value) override;
  STDMETHODIMP get_CursorColumn(long* value) override;
  STDMETHODIMP put_CursorColumn(long value) override;
  STDMETHODIMP put_Display(BSTR value) override;
  STDMETHODIMP put_DisplayLine(BSTR value) override;

  // members_host_screen.cpp
  STDMETHODIMP HostInputKey(short* key) override;
  STDMETHODIMP HostInput(short longest, BSTR* line) override;
  STDMETHODIMP HostInputPassword(short longest, BSTR* line) override;
  STDMETHODIMP HostPrint(BSTR text) override;
  STDMETHODIMP HostLocate(short row, short column) override;
  STDMETHODIMP HostColor(TerminalColor foreground, TerminalColor background) override;
  STDMETHODIMP HostCLS() override;

  // control_window.cpp
  STDMETHODIMP SetObjectRects(const RECT* position, const RECT* clip) override;
  STDMETHODIMP TranslateAccelerator(MSG* message) override;
  STDMETHODIMP get_ToolbarVisible(VARIANT_BOOL* value) override;
  STDMETHODIMP put_ToolbarVisible(VARIANT_BOOL value) override;
  STDMETHODIMP get_StatusbarVisible(VARIANT_BOOL* value) override;
  STDMETHODIMP put_StatusbarVisible(VARIANT_BOOL value) override;
  STDMETHODIMP get_CommandState(CommCommand command, CommandState* value) override;
  STDMETHODIMP put_CommandState(CommCommand command, CommandState value) override;

  // commands.cpp
  STDMETHODIMP About() override;
  STDMETHODIMP DoCommand(CommCommand command) override;

  // project_commands.cpp
  STDMETHODIMP get_ProjectFilename(BSTR* value) override;
  STDMETHODIMP put_ProjectFilename(BSTR value) override;

  // members_telephony.cpp
  STDMETHODIMP get_ScriptExtension(IScriptExtension** value) override;
  STDMETHODIMP put_FillModemCombo(long value) override;
  STDMETHODIMP put_FillModemList(long value) override;
  STDMETHODIMP get_ModemAnswerCommand(BSTR* value) override;
  STDMETHODIMP put_ModemAnswerCommand(BSTR value) override;
  STDMETHODIMP get_ModemDialPulseCommand(BSTR* value) override;
  STDMETHODIMP put_ModemDialPulseCommand(BSTR value) override;
  STDMETHODIMP get_ModemDialToneCommand(BSTR* value) override;
  STDMETHODIMP put_ModemDialToneCommand(BSTR value) override;
  STDMETHODIMP get_ModemHangUpCommand(BSTR* value) override;
  STDMETHODIMP put_ModemHangUpCommand(BSTR value) override;
  STDMETHODIMP get_ModemIndex(long* value) override;
  STDMETHODIMP put_ModemIndex(long value) override;
  STDMETHODIMP get_ModemInitCommand(BSTR* value) override;
  STDMETHODIMP put_ModemInitCommand(BSTR value) override;
  STDMETHODIMP get_ModemTitle(BSTR* value) override;
  STDMETHODIMP put_ModemTitle(BSTR value) override;
  STDMETHODIMP get_Locations(ITapiLocation** value) override;
  STDMETHODIMP get_CommPorts(ICommPort** value) override;
  STDMETHODIMP get_Location(BSTR* value) override;
  STDMETHODIMP put_Location(BSTR value) override;
  STDMETHODIMP get_Config(BSTR* value) override;
  STDMETHODIMP put_Config(BSTR value) override;
  STDMETHODIMP GetPortType(BSTR name, PortType* type) override;

  // members_dialogs.cpp
  STDMETHODIMP PropertiesDialog(VARIANT_BOOL* isAccepted) override;
  STDMETHODIMP ShowSysInfo() override;

  // persistence.cpp
  STDMETHODIMP Load(IStream* stream) override;
  STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

 private:
  friend class CPropertyGuard;

  enum class CommandSource { kHost, kToolbar };

  // kel_comm_ctl.cpp
  ~CKelCommCtl() override;
  HRESULT FinalConstruct() override;
  void FinalRelease() override;
  void* FindInterface(REFIID iid) override;
  IDispatch& OwnDispatch() override { return *this; }
  void OnFontChanged() override { PushFont(true); }
  // The stored properties start at theirs; this adds the font and pushes them all.
  void SetDefaults();
  void CreateHiddenCommObject();
  void DestroyHiddenCommObject();
  // Gives the comm object all that is stored.
  void ApplyProperties();
  void PushProperties(HWND window);
  void ApplyTracelyFlags();
  void PushFont(bool redraw);
  // Keeps the properties out of the log for a scope.
  auto WhileLoading() {
    ++m_nLoadNesting;
    return ScopeExit([this] { --m_nLoadNesting; });
  }

  // member_pattern.h. Each of these keeps the control alive, as a handler may release it, and lets no exception out.
  template <class Body>
  HRESULT Run(Body&& body) noexcept;
  template <class Result, class Body>
  HRESULT Return(Result* result, Body&& body) noexcept;
  // Reads and logs. The source is a value, or a function of the comm window.
  template <class Result, class Source>
  HRESULT Get(const char* name, Result* result, const Source& source) noexcept;
  // Pushes and logs. The setter is a function of the comm window and the value.
  template <class Given, class Setter>
  HRESULT Put(const char* name, Given given, const Setter& setter) noexcept;
  // Stores, pushes, logs and, given the property's dispid, tells the container.
  template <class Field, class Given, class Setter>
  HRESULT PutStored(const char* name, Field& field, Given given, const Setter& setter,
                    DISPID notifies = DISPID_UNKNOWN) noexcept;

  // The members' helpers, in the members' files.
  void OpenSerialPort();
  void CloseSerialPort();
  HRESULT PutLogSwitch(const char* name, bool& field, VARIANT_BOOL value, DISPID notifies = DISPID_UNKNOWN);
  HRESULT PutScrollFlag(const char* name, bool& field, VARIANT_BOOL value);
  HRESULT PutBarVisible(bool& field, VARIANT_BOOL value);
  // Fails while the comm object takes the received data for itself.
  void CheckAutoReceive(const char* member) const;
  int AwaitLookUp(HWND window);
  HRESULT GetModemAnswer(const char* name, VARIANT_BOOL* result, int(WINAPI* command)(HWND));
  std::string BytesToSend(const VARIANT& value) const;
  [[noreturn]] void ReportTapiError() const;
  HRESULT FillModemBox(const char* name, long handle, UINT addString, int(WINAPI* fillFromFile)(HWND, HWND));
  HRESULT GetModemText(const char* name, BSTR* value, CModemInfo::Getter get);
  HRESULT PutModemText(const char* name, BSTR value, CModemInfo::Setter set);

  // members_calls.cpp
  // By a port, a call or a dial.
  bool IsConnected() const { return m_bTapiConnected || GetPortOpen(GetCommWindow()); }
  // The line device that the port's name stands for, which is the first data modem when there is no name.
  DWORD FindPortsDevice() const;
  void DialPhoneNumber(DWORD device);
  // Of any kind. False when telephony could not do its part.
  bool EndConnection();
  IUnknown& Lifetime() override { return *static_cast<IKelComm*>(this); }
  bool IsTapiConnected() const override { return m_bTapiConnected; }
  bool IsDialAbandoned() override;
  bool OnTapiConnect(HANDLE port) override;
  void OnTapiDisconnect() override;

  // persistence.cpp
  const ControlClass& Class() const override;
  HRESULT PutFromBag(DISPID property, const Variant& value) override;
  Variant GetForStream(DISPID property) override;
  void PutFromStream(DISPID property, const Variant& value) override;
  // Before the screen takes the width: the rows that a stream or a bag gave it are cut to stay within their limit.
  void HoldLoadedScrollBack(long columns);
  // Whether the rows come from a stream or a bag, or from the host.
  void MarkScrollBackLoaded(bool isLoaded);
  // The screen holds the limit of loaded rows by itself, at a width that comes from the far end too.
  void PushScrollBackLimit(HWND window) const;
  // A stored value from a stream or a bag, on its way to `put`, which gives an HRESULT.
  template <class Setter>
  HRESULT PutLoaded(DISPID property, const Variant& value, Setter&& put);
  template <class Body>
  HRESULT RunUnlogged(Body&& body) noexcept;

  // event_dispatch.cpp
  void DispatchCommEvent(HWND window);
  void OnCommEventMessage(HWND window, int code) override;
  void OnLookUpEnded(std::string_view captured) override;

  // control_window.cpp
  MessageResult ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  HRESULT OnDraw(HDC dc, const RECT& bounds) override;
  LRESULT OnCreate();
  void OnDestroy();
  MessageResult OnSetFocus(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommNotify();
  void OnShowWindow(bool isShown);
  void OnSize();

  // terminal_messages.cpp
  MessageResult OnTerminalMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Gives the key as the host left it.
  short AnnounceKeyDown(short key);
  MessageResult OnKeyDown(short key, LPARAM keyData);
  MessageResult OnSysKeyDown(short key);
  MessageResult OnKeyUp(short key);
  MessageResult OnChar(short character, LPARAM keyData);
  MessageResult OnPaint();
  MessageResult OnMouseMove(WPARAM keyFlags, LPARAM position);
  // Any button's press, release or double click. Ignores other messages.
  MessageResult OnMouseButton(UINT message, WPARAM wParam, LPARAM lParam);

  // commands.cpp, project_commands.cpp and members_dialogs.cpp
  HWND DialogOwner() const { return GetParent(ControlWindow()); }
  void OnButton(CommCommand command);
  void RunCommand(CommCommand command, CommandSource source);
  void OnCopy();
  void OnPaste();
  void OnConnect();
  void OnDisconnect() { put_PortOpen(VARIANT_FALSE); }
  void OnSendFile();
  void OnReceiveFile();
  // True for OK.
  bool OnProperties();
  void OnFont();
  void OnPortProperties();
  void OnOpen();
  void OnSave(CommandSource source);
  void OnSaveAs(CommandSource source);
  void WriteProject(const std::string& portName, CommandSource source);

  // logging.cpp
  const std::string& GetObjectName() const { return m_pszObjectName; }
  bool IsNameless() const { return m_pszObjectName.empty(); }
  bool IsLoadingProperties() const { return m_nLoadNesting > 0; }
  bool IsDesignMode() const { return !AmbientUserMode().value_or(false); }
  bool MayLog(bool detailSwitch) const;
  template <class Value>
  void LogProperty(const char* name, const char* verb, const char* format, Value value,
                   std::string_view data = {}) const noexcept;
  void LogGet(const char* name, long value) const;
  void LogGet(const char* name, unsigned long value) const;
  void LogGet(const char* name, bool value) const;
  void LogGet(const char* name, const char* word) const;
  void LogGet(const char* name, const Bstr& text) const;
  void LogGetBytes(const char* name, const std::string& bytes) const;
  void LogPut(const char* name, long value) const;
  void LogPut(const char* name, unsigned long value) const;
  void LogPut(const char* name, bool value) const;
  void LogPut(const char* name, const Bstr& text) const;
  void LogPutBytes(const char* name, const std::string& bytes) const;
  void LogEvent(const char* event, const std::string& arguments = {}) const noexcept;
  void LogTransfer(const std::string& text) const;

  StoredProperties m_properties;
  std::string m_szPortName;  // of a port or a modem
  std::string m_szModemOptions = "Hayes Compatible\tATX4E1V1S7=60&C1^M\tATDT\tATDP\tATS0=2^M\t~~+++~~ATH0^M\t14400\n";
  std::string m_pszObjectName;  // begins each line in the log
  Bstr m_bstrPortStatus{L""};
  const char* m_szBusyMember = nullptr;  // the blocking member that is running
  bool m_bTapiConnected = false;         // a call, or a dial, holds the port
  bool m_wasHeldAtDial = false;          // by the host
  bool m_isAnnouncingHangUp = false;
  bool m_isReleased = false;
  int m_nLoadNesting = 0;
  bool m_isScrollBackLoaded = false;  // its rows come from a stream, or will, and not from the host
  UINT m_uLastButtonMsg = 0;          // the last press or double click
  bool m_skipsBackspaceChar = false;  // the character 8 that the last key makes: KeyDown has settled Backspace

  CProxy_IKelCommEvents m_fire{Events()};
  ChildWindow m_ctlCommObject;
  HWND m_hWndNonVisibleControl = nullptr;
  HWND m_hWndToolbar = nullptr;
  HWND m_hWndStatusbar = nullptr;

  const ComPtr<CScriptExtension> m_pScriptExtension;
  const std::unique_ptr<CTapiApp> m_pTapiApp;
  ComPtr<CCommPort> m_pCommPorts;
  ComPtr<CTapiLocation> m_pLocations;
};
