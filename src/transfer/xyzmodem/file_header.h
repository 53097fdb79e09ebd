// What announces a file: YModem's block 0, and the data of ZModem's ZFILE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/transfer_files.h"

// The sender may leave out everything but the name.
struct FileHeader {
  std::string name;
  std::optional<int64_t> size;
  int64_t modified = 0;
  unsigned mode = 0;

  bool operator==(const FileHeader&) const = default;
};

FileHeader ParseFileHeader(std::string_view block);

// The text that follows the name and its terminator.
std::string DescribeFile(const FileStatus& status);
