// The control's own lines in the diagnostic log.
#include <cstdlib>

#include "control/kel_comm_ctl.h"
#include "platform/format.h"

namespace {

enum LineKind { kPropertyLine = 1, kEventLine = 4, kTransferLine = 5 };

constexpr size_t kLongestLine = 259;
constexpr char kGet[] = "returns";
constexpr char kPut[] = "=";

void WriteLine(HWND window, LineKind kind, const std::string& text, std::string_view data = {}) {
  TracelyMsg(window, kind, text.substr(0, kLongestLine).c_str(), data.data(), static_cast<int>(data.size()));
}

const char* WordFor(bool value) { return value ? "True" : "False"; }

// The line reads as the handler's heading does in the host, where the member of a control array, "Comm1(3)", gets its
// index as the first argument.
std::string EventLine(const std::string& object, const char* event, const std::string& arguments) {
  const size_t bracket = object.find('(');
  std::string all = arguments;
  if (bracket != std::string::npos) {
    all = Format("%d%s%s", std::atoi(&object[bracket + 1]), arguments.empty() ? "" : ", ", arguments.c_str());
  }
  return Format("%s_%s(%s) Event", object.substr(0, bracket).c_str(), event, all.c_str());
}

}  // namespace

bool CKelCommCtl::MayLog(bool detailSwitch) const {
  return detailSwitch && m_properties.Tracely && !IsLoadingProperties() && !IsDesignMode() && !IsNameless();
}

template <class Value>
void CKelCommCtl::LogProperty(const char* name, const char* verb, const char* format, Value value,
                              std::string_view data) const noexcept {
  WithoutThrowing([&] {
    if (!MayLog(m_properties.TracelyProperties)) return;
    const std::string text = Format("%s.%s %s ", GetObjectName().c_str(), name, verb) + Format(format, value);
    WriteLine(GetCommWindow(), kPropertyLine, text, data);
  });
}

void CKelCommCtl::LogGet(const char* name, long value) const { LogProperty(name, kGet, "%ld", value); }
void CKelCommCtl::LogGet(const char* name, unsigned long value) const { LogProperty(name, kGet, "%lu", value); }
void CKelCommCtl::LogGet(const char* name, bool value) const { LogGet(name, WordFor(value)); }
void CKelCommCtl::LogGet(const char* name, const char* word) const { LogProperty(name, kGet, "%s", word); }
void CKelCommCtl::LogGet(const char* name, const Bstr& text) const { LogGetBytes(name, text.Ansi()); }
void CKelCommCtl::LogGetBytes(const char* name, const std::string& bytes) const {
  LogProperty(name, kGet, "%s", "", bytes);
}

void CKelCommCtl::LogPut(const char* name, long value) const { LogProperty(name, kPut, "%ld", value); }
void CKelCommCtl::LogPut(const char* name, unsigned long value) const { LogProperty(name, kPut, "%lu", value); }
void CKelCommCtl::LogPut(const char* name, bool value) const { LogProperty(name, kPut, "%s", WordFor(value)); }
void CKelCommCtl::LogPut(const char* name, const Bstr& text) const { LogPutBytes(name, text.Ansi()); }
void CKelCommCtl::LogPutBytes(const char* name, const std::string& bytes) const {
  LogProperty(name, kPut, "%s", "", bytes);
}

void CKelCommCtl::LogEvent(const char* event, const std::string& arguments) const noexcept {
  WithoutThrowing([&] {
    if (!MayLog(m_properties.TracelyEvents)) return;
    WriteLine(GetCommWindow(), kEventLine, EventLine(GetObjectName(), event, arguments));
  });
}

void CKelCommCtl::LogTransfer(const std::string& text) const {
  if (!MayLog(true)) return;
  WriteLine(GetCommWindow(), kTransferLine, text);
  TracelyTransfer(GetCommWindow(), "%s Transfer: %s", GetObjectName().c_str(), text.c_str());
}
