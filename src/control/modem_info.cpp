#include "control/modem_info.h"

#include <utility>

#include "core/modem_options.h"
#include "platform/format.h"
#include "platform/scope.h"

namespace {

// The comm object would split its options at a control character, and sends the same byte for this form of it.
std::string WithCarets(std::string_view text) {
  std::string written;
  for (const char character : text) {
    const bool isControl = static_cast<unsigned char>(character) < ' ';
    if (isControl) written.push_back('^');
    written.push_back(isControl ? static_cast<char>(character + '@') : character);
  }
  return written;
}

}  // namespace

CModemInfo::CModemInfo(HWND comm, std::string& options) : m_hWndComm(comm), m_pszOptions(&options) {
  char buffer[PW_MODEM_OPTIONS_SIZE];
  const std::string_view written = BytesOf(buffer, GetModemOptions(comm, buffer));
  if (written.empty()) return;
  options = written;
  const std::vector<std::string_view> fields = Split(written, '\t');
  const auto texts = Texts();
  for (size_t index = 0; index < texts.size() && index < fields.size(); ++index) *texts[index] = fields[index];
}

CModemInfo::~CModemInfo() {
  if (!m_bChanged) return;
  WithoutThrowing([&] {
    *m_pszOptions = Join();
    SetModemOptions(m_hWndComm, m_pszOptions->c_str());
  });
}

std::string CModemInfo::Join() {
  std::string joined;
  for (const std::string* text : Texts()) joined.append(*text).push_back('\t');
  joined.pop_back();
  return joined;
}

bool CModemInfo::Set(std::string& field, std::string_view text) {
  std::string previous = std::exchange(field, WithCarets(text));
  if (Join().size() > kLongestModemOptions) {
    field = std::move(previous);
    return false;
  }
  m_bChanged = true;
  return true;
}
