#include <algorithm>
#include <charconv>
#include <span>

#include "core/settings.h"
#include "platform/text.h"

namespace {

struct FieldText {
  std::string_view text;
  int value;
};

constexpr FieldText kParities[] = {
    {"n", NOPARITY}, {"o", ODDPARITY}, {"e", EVENPARITY}, {"m", MARKPARITY}, {"s", SPACEPARITY}};
constexpr FieldText kDataBits[] = {{"8", 8}, {"7", 7}, {"6", 6}, {"5", 5}, {"4", 4}};
// Matched as prefixes, so "1.5" comes before "1".
constexpr FieldText kStopBits[] = {{"1.5", ONE5STOPBITS}, {"1", ONESTOPBIT}, {"2", TWOSTOPBITS}};

void SkipBlanks(std::string_view& text) { text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size())); }

// Takes the separator and the field behind it. Text that is not in the table stays where it is.
int TakeField(std::string_view& text, std::span<const FieldText> table) {
  SkipBlanks(text);
  if (text.starts_with(',')) text.remove_prefix(1);
  SkipBlanks(text);
  for (const FieldText& field : table) {
    if (text.starts_with(field.text)) {
      text.remove_prefix(field.text.size());
      return field.value;
    }
  }
  return kEmptyField;
}

const char* TextFor(int value, std::span<const FieldText> table) {
  const auto field = std::ranges::find(table, value, &FieldText::value);
  return field == table.end() ? "" : field->text.data();
}

}  // namespace

int ParseSettings(tagCOMCTL& comm, std::string_view text) {
  std::string lower(text.substr(0, PW_SETTINGS_SIZE - 1));
  CharLowerBuffA(lower.data(), lower.size());
  std::string_view rest = lower;

  SkipBlanks(rest);
  const size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
  int baudRate = 0;
  if (digits > 0 && std::from_chars(rest.data(), rest.data() + digits, baudRate).ec != std::errc()) {
    return PW_INVALID_SETTINGS;
  }
  rest.remove_prefix(digits);
  const int parity = TakeField(rest, kParities);
  const int dataBits = TakeField(rest, kDataBits);
  const int stopBits = TakeField(rest, kStopBits);
  SkipBlanks(rest);
  if (!rest.empty()) return PW_INVALID_SETTINGS;

  comm.line.baudRate = baudRate;
  comm.line.parity = parity;
  comm.line.dataBits = dataBits;
  comm.line.stopBits = stopBits;
  ApplyCommState(comm);
  return 0;
}

std::string FormatSettings(const CommLineSettings& line) {
  return (line.baudRate ? Format("%d", line.baudRate) : "") + Format(",%s,%s,%s", TextFor(line.parity, kParities),
                                                                     TextFor(line.dataBits, kDataBits),
                                                                     TextFor(line.stopBits, kStopBits));
}

int WINAPI SetSettings(HWND window, const char* settings) {
  return WithRecord(window, [&](tagCOMCTL& comm) { return ParseSettings(comm, TextOf(settings)); });
}

int WINAPI GetSettings(HWND window, char* buffer) {
  return WithRecord(window,
                    [&](tagCOMCTL& comm) { return CopyText(FormatSettings(comm.line), buffer, PW_SETTINGS_SIZE); });
}
