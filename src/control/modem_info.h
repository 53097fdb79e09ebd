#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

// A comm object's modem commands for the span of one member of the control.
class CModemInfo {
 public:
  using Getter = const std::string& (CModemInfo::*)() const;
  using Setter = bool (CModemInfo::*)(std::string_view text);

  // `options` is the control's copy, from which its next comm object is set up.
  CModemInfo(HWND comm, std::string& options);
  CModemInfo(const CModemInfo&) = delete;
  CModemInfo& operator=(const CModemInfo&) = delete;
  // Saves what was changed, without the speed that may follow the commands.
  ~CModemInfo();

  const std::string& GetTitle() const { return m_szTitle; }
  const std::string& GetInitCommand() const { return m_szInit; }
  const std::string& GetDialToneCommand() const { return m_szDialTone; }
  const std::string& GetDialPulseCommand() const { return m_szDialPulse; }
  const std::string& GetAnswerCommand() const { return m_szAnswer; }
  const std::string& GetHangUpCommand() const { return m_szHangUp; }

  // Each refuses a text that the comm object has no room for. A control character is kept as in "^M".
  bool SetTitle(std::string_view text) { return Set(m_szTitle, text); }
  bool SetInitCommand(std::string_view text) { return Set(m_szInit, text); }
  bool SetDialToneCommand(std::string_view text) { return Set(m_szDialTone, text); }
  bool SetDialPulseCommand(std::string_view text) { return Set(m_szDialPulse, text); }
  bool SetAnswerCommand(std::string_view text) { return Set(m_szAnswer, text); }
  bool SetHangUpCommand(std::string_view text) { return Set(m_szHangUp, text); }

 private:
  // In the order of the options.
  auto Texts() { return std::array{&m_szTitle, &m_szInit, &m_szDialTone, &m_szDialPulse, &m_szAnswer, &m_szHangUp}; }
  std::string Join();
  bool Set(std::string& field, std::string_view text);

  bool m_bChanged = false;
  HWND m_hWndComm;
  std::string m_szTitle;
  std::string m_szInit;
  std::string m_szAnswer;
  std::string m_szDialTone;
  std::string m_szDialPulse;
  std::string m_szHangUp;
  std::string* m_pszOptions;
};
