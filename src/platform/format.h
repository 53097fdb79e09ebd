// Text without Windows, so that the interpreters and the protocol engines can use it too.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

inline std::string FormatList(const char* format, va_list arguments) {
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

[[gnu::format(printf, 1, 2)]] inline std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = FormatList(format, arguments);
  va_end(arguments);
  return text;
}

// A host's text, where null counts as empty.
inline std::string_view TextOf(const char* text) { return text ? text : ""; }

// A host's bytes, where null or a negative length counts as empty.
inline std::string_view BytesOf(const char* data, int length) {
  return data && length > 0 ? std::string_view(data, static_cast<size_t>(length)) : std::string_view();
}

// Copies as much as fits into a buffer of `size` bytes, with a terminator, and returns the length copied.
inline int CopyText(std::string_view text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const size_t length = text.copy(buffer, static_cast<size_t>(size) - 1);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

// Empty pieces are kept, so there is always one more piece than there are separators.
inline std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1)) {
    pieces.push_back(text.substr(0, end));
  }
  pieces.push_back(text);
  return pieces;
}
