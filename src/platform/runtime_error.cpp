#include "platform/runtime_error.h"

#include "platform/log.h"
#include "platform/text.h"

RuntimeError::RuntimeError(DWORD code) : std::runtime_error("CComm runtime error"), m_code(code), m_systemText() {
  CopyText(SystemMessage(code), m_systemText, sizeof m_systemText);
  TracelyTrace(m_systemText);
}
