#include "transfer/xyzmodem/file_header.h"

#include <algorithm>
#include <cstdlib>

#include "platform/format.h"

namespace {

// Nothing when no number comes next, and so for every later call too. A number that is too large saturates.
std::optional<int64_t> TakeNumber(const char*& text, int base) {
  char* end = nullptr;
  const int64_t number = std::strtoll(text, &end, base);
  if (end == text) {
    text = "";
    return {};
  }
  text = end;
  return number;
}

}  // namespace

FileHeader ParseFileHeader(std::string_view block) {
  FileHeader header;
  header.name = block.substr(0, block.find('\0'));
  const std::string fields(block.substr(std::min(header.name.size() + 1, block.size())));

  // The serial number and the counts of what is left come after these, and decide nothing.
  const char* text = fields.c_str();
  header.size = TakeNumber(text, 10);
  if (header.size && *header.size < 0) header.size.reset();
  header.modified = std::clamp<int64_t>(TakeNumber(text, 8).value_or(0), 0, UINT32_MAX);
  header.mode = static_cast<unsigned>(TakeNumber(text, 8).value_or(0));
  return header;
}

std::string DescribeFile(const FileStatus& status) {
  return Format("%lu %lo %o 3", static_cast<unsigned long>(status.size),
                static_cast<unsigned long>(std::max<int64_t>(status.modified, 0)), status.mode);
}
