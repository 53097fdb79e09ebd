#pragma once

#include <string>
#include <string_view>

// One text that the automatic lookup waits for.
class CLookUpItem {
 public:
  CLookUpItem(std::string_view text, char separator) : m_text(text.substr(0, text.find(separator))) {}

  // Letter case counts, and an empty item never matches.
  bool MatchesTailOf(std::string_view window) const { return !m_text.empty() && window.ends_with(m_text); }
  size_t Length() const { return m_text.size(); }

 private:
  std::string m_text;
};
