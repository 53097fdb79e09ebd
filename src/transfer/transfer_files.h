// Files as a transfer sees them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct FileStatus {
  int64_t size = 0;
  int64_t modified = 0;  // seconds since 1970
  unsigned mode = 0;     // as stat gives it
  bool isFolder = false;
};

// Buffered, so small reads and writes are cheap. Destroying it closes it.
class TransferFile {
 public:
  virtual ~TransferFile() = default;

  // Fills the buffer unless the file ends first. Nothing when the read failed, which is not the end of the file.
  virtual std::optional<size_t> Read(std::span<char> buffer) = 0;
  // A failure may show only at a later write, or at Close.
  virtual bool Write(std::string_view data) = 0;
  // From the start of the file.
  virtual bool Seek(int64_t position) = 0;
  virtual FileStatus Status() const = 0;
  // False when anything that was written did not reach the file.
  virtual bool Close() = 0;
};

enum class OpenMode {
  kReadShared,  // also while another program has it open for writing, as a log is
  kCreate,      // empties an existing file
  kAppend,
  kUpdate,  // writes into an existing file, and keeps what it holds
};

struct OpenedFile {
  std::unique_ptr<TransferFile> file;  // null on failure; a folder does not open
  bool isFolderMissing = false;        // why it failed
};

class TransferFileSystem {
 public:
  enum class FolderResult { kCreated, kExists, kFailed };

  virtual OpenedFile Open(const std::string& path, OpenMode mode) = 0;
  // Nothing when there is no such file or folder.
  virtual std::optional<FileStatus> Status(const std::string& path) = 0;
  virtual FolderResult MakeFolder(const std::string& path) = 0;
  // The access time becomes the present.
  virtual bool SetModificationTime(const std::string& path, int64_t modified) = 0;

 protected:
  ~TransferFileSystem() = default;
};
