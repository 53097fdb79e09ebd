#include "platform/text.h"

#include "platform/scope.h"

std::string ToAnsi(std::wstring_view text, UINT codePage) {
  const auto convert = [&](char* target, size_t size) {
    return WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), target, static_cast<int>(size),
                               nullptr, nullptr);
  };
  std::string result(convert(nullptr, 0), '\0');
  convert(result.data(), result.size());
  return result;
}

std::wstring ToWide(std::string_view text, UINT codePage) {
  const auto convert = [&](wchar_t* target, size_t size) {
    return MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), target, static_cast<int>(size));
  };
  std::wstring result(convert(nullptr, 0), L'\0');
  convert(result.data(), result.size());
  return result;
}

std::string ToUpper(std::string_view text) {
  std::string result(text);
  CharUpperBuffA(result.data(), result.size());
  return result;
}

std::string SystemMessage(DWORD error) {
  char* text = nullptr;
  const ScopeExit freeText([&] { LocalFree(text); });
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
  return std::string(TextOf(text));
}
