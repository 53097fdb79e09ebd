#include "control/dialogs/phone_number.h"

#include <algorithm>
#include <charconv>

#include "platform/format.h"

namespace {

std::string_view TakeRunOf(std::string_view characters, std::string_view& text) {
  const std::string_view run = text.substr(0, text.find_first_not_of(characters));
  text.remove_prefix(run.size());
  return run;
}

// Each of these two also takes the blanks that follow.
bool TakeSign(char sign, std::string_view& text) {
  if (!text.starts_with(sign)) return false;
  text.remove_prefix(1);
  TakeRunOf(" ", text);
  return true;
}

std::string_view TakeDigits(std::string_view& text) {
  const std::string_view digits = TakeRunOf("0123456789", text);
  TakeRunOf(" ", text);
  return digits;
}

// 0 for no digits, and for too many.
int ValueOf(std::string_view digits) {
  int value = 0;
  std::from_chars(digits.begin(), digits.end(), value);
  return value;
}

}  // namespace

PhoneNumberParts ParseCanonicalNumber(std::string_view text) {
  PhoneNumberParts parts;
  if (TakeSign('+', text)) {
    parts.countryCode = ValueOf(TakeDigits(text));
    if (TakeSign('(', text)) {
      parts.areaCode = TakeDigits(text);
      TakeSign(')', text);
    }
  }
  parts.number = text;
  return parts;
}

std::string ComposeNumber(const PhoneNumberParts& parts) {
  if (!parts.countryCode) return parts.number;
  // Empty parentheses are not canonical.
  if (parts.areaCode.empty()) return Format("+%d %s", *parts.countryCode, parts.number.c_str());
  return Format("+%d (%s) %s", *parts.countryCode, parts.areaCode.c_str(), parts.number.c_str());
}

std::optional<int> DiallingCodeOf(std::string_view country) {
  country.remove_prefix(std::min(country.rfind('('), country.size()));
  if (!TakeSign('(', country)) return {};
  return ValueOf(TakeDigits(country));
}
