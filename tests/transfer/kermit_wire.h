// Kermit's packets as the protocol defines them, for a far end that a test plays.
#pragma once

#include <string>
#include <string_view>

inline std::string Packet(char type, int number, std::string_view data = {}, char end = '\r') {
  std::string body{static_cast<char>(data.size() + 3 + ' '), static_cast<char>(number % 64 + ' '), type};
  body += data;
  int sum = 0;
  for (const unsigned char byte : body) sum += byte;
  return '\1' + body + static_cast<char>((sum + (sum >> 6 & 3)) % 64 + ' ') + end;
}
