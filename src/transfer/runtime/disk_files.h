#pragma once

#include "transfer/transfer_files.h"

class DiskFiles final : public TransferFileSystem {
 public:
  OpenedFile Open(const std::string& path, OpenMode mode) override;
  std::optional<FileStatus> Status(const std::string& path) override;
  FolderResult MakeFolder(const std::string& path) override;
  bool SetModificationTime(const std::string& path, int64_t modified) override;
};
