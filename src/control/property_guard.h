#pragma once

#include "control/member_pattern.h"
#include "platform/format.h"

// Lets only one blocking member of a control run at a time: a second, called by a handler, fails as it makes its guard.
class [[nodiscard]] CPropertyGuard {
 public:
  CPropertyGuard(CKelCommCtl& control, const char* member) : m_control(&control) {
    if (const char* running = control.m_szBusyMember) {
      CKelCommCtl::Fail(kIllegalCall,
                        Format("Cannot access the %s property until the %s property has returned.", member, running));
    }
    control.m_szBusyMember = member;
  }
  CPropertyGuard(const CPropertyGuard&) = delete;
  CPropertyGuard& operator=(const CPropertyGuard&) = delete;
  ~CPropertyGuard() { m_control->m_szBusyMember = nullptr; }

 private:
  const ComPtr<CKelCommCtl> m_control;
};
