#include "control/modem_info.h"

#include <algorithm>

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

CModemInfo::CModemInfo(HWND comm, std::string& options) : m_hWndComm(comm), m_options(options) {
  char buffer[PW_MODEM_OPTIONS_SIZE];
  const std::string_view written = BytesOf(buffer, GetModemOptions(comm, buffer));
  if (written.empty()) return;
  m_options = written;
  const std::vector<std::string_view> fields = Split(written, '\t');
  std::copy_n(fields.begin(), std::min(fields.size(), m_texts.size()), m_texts.begin());
}

CModemInfo::~CModemInfo() {
  if (!m_bChanged) return;
  WithoutThrowing([&] {
    m_options = Join(m_texts);
    SetModemOptions(m_hWndComm, m_options.c_str());
  });
}

std::string CModemInfo::Join(const Texts& texts) {
  std::string joined;
  for (const std::string& text : texts) joined.append(text).push_back('\t');
  joined.pop_back();
  return joined;
}

bool CModemInfo::Set(ModemString which, std::string_view text) {
  Texts changed = m_texts;
  changed[which] = WithCarets(text);
  if (Join(changed).size() > kLongestModemOptions) return false;
  m_texts = std::move(changed);
  m_bChanged = true;
  return true;
}
