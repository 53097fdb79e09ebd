#pragma once

#include <windows.h>

#include <string_view>

#include "platform/text.h"
#include "portwright.h"

// A Windows error code with its message.
class CErrorText {
 public:
  // Writes the message to the log.
  explicit CErrorText(DWORD code) : CErrorText(SystemMessage(code)) {
    m_dwCode = code;
    TracelyTrace(*m_szText ? m_szText : "Unable to format message");
  }
  explicit CErrorText(std::string_view text) { CopyText(text, m_szText, sizeof m_szText); }

  // 0 for one that was made from a text.
  DWORD Code() const { return m_dwCode; }
  const char* Text() const { return m_szText; }

 private:
  DWORD m_dwCode = 0;
  char m_szText[1000] = "";
};
