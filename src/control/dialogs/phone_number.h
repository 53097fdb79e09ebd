// Phone numbers in telephony's canonical form: "+49 (89) 1234 5678".
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct PhoneNumberParts {
  std::optional<int> countryCode;  // only a canonical number has one
  std::string areaCode;
  std::string number;
};

PhoneNumberParts ParseCanonicalNumber(std::string_view text);
std::string ComposeNumber(const PhoneNumberParts& parts);

// Of an entry of the country list, "Cocos (Keeling) Islands (61)": the number in its last parentheses.
std::optional<int> DiallingCodeOf(std::string_view country);
