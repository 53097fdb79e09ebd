#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <string_view>

#include "core/modem_options.h"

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

  const std::string& GetTitle() const { return m_texts[kModemName]; }
  const std::string& GetInitCommand() const { return m_texts[kModemInit]; }
  const std::string& GetDialToneCommand() const { return m_texts[kModemToneDial]; }
  const std::string& GetDialPulseCommand() const { return m_texts[kModemPulseDial]; }
  const std::string& GetAnswerCommand() const { return m_texts[kModemAnswer]; }
  const std::string& GetHangUpCommand() const { return m_texts[kModemHangUp]; }

  // Each refuses a text that the comm object has no room for. A control character is kept as in "^M".
  bool SetTitle(std::string_view text) { return Set(kModemName, text); }
  bool SetInitCommand(std::string_view text) { return Set(kModemInit, text); }
  bool SetDialToneCommand(std::string_view text) { return Set(kModemToneDial, text); }
  bool SetDialPulseCommand(std::string_view text) { return Set(kModemPulseDial, text); }
  bool SetAnswerCommand(std::string_view text) { return Set(kModemAnswer, text); }
  bool SetHangUpCommand(std::string_view text) { return Set(kModemHangUp, text); }

 private:
  using Texts = std::array<std::string, kModemSpeed>;

  static std::string Join(const Texts& texts);
  bool Set(ModemString which, std::string_view text);

  bool m_bChanged = false;
  HWND m_hWndComm;
  Texts m_texts;
  std::string& m_options;
};
