#include "transfer/runtime/disk_files.h"

#include <windows.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/handle.h"

namespace {

constexpr size_t kBufferSize = 16 * 1024;
constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
constexpr unsigned kFolderMode = 040777;
constexpr unsigned kReadOnlyFileMode = 0100444;
constexpr unsigned kFileMode = 0100666;

int64_t Joined(DWORD high, DWORD low) { return static_cast<int64_t>(uint64_t{high} << 32 | low); }

template <class Information>
FileStatus StatusOf(const Information& file) {
  const bool isFolder = file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
  const bool isReadOnly = file.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
  const int64_t ticks = Joined(file.ftLastWriteTime.dwHighDateTime, file.ftLastWriteTime.dwLowDateTime);
  return {.size = Joined(file.nFileSizeHigh, file.nFileSizeLow),
          .modified = std::max<int64_t>(ticks / kTicksPerSecond - kSecondsFrom1601To1970, 0),
          .mode = isFolder ? kFolderMode : (isReadOnly ? kReadOnlyFileMode : kFileMode),
          .isFolder = isFolder};
}

HANDLE OpenExisting(const std::string& path, DWORD access, DWORD sharing = FILE_SHARE_READ) {
  return CreateFileA(path.c_str(), access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenHandle(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::kReadShared) return OpenExisting(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (mode == OpenMode::kCreate) return FCreate(path.c_str());
  if (mode == OpenMode::kAppend) return FopenAppend(path.c_str());
  return OpenExisting(path, GENERIC_WRITE);
}

class DiskFile final : public TransferFile {
 public:
  explicit DiskFile(UniqueHandle file) : m_file(std::move(file)) {}
  // What an interrupted download has received is kept, to be resumed.
  ~DiskFile() override { Flush(); }

  std::optional<size_t> Read(std::span<char> buffer) override {
    size_t count = 0;
    while (count < buffer.size()) {
      if (m_unread.empty() && !Refill()) return std::nullopt;
      if (m_unread.empty()) break;
      const size_t taken = m_unread.copy(buffer.data() + count, buffer.size() - count);
      m_unread.remove_prefix(taken);
      count += taken;
    }
    return count;
  }

  bool Write(std::string_view data) override {
    m_unwritten += data;
    return m_unwritten.size() < kBufferSize ? !m_hasFailed : Flush();
  }

  bool Seek(int64_t position) override {
    m_unread = {};
    return Flush() && SetFilePointerEx(m_file.Get(), {.QuadPart = position}, nullptr, FILE_BEGIN);
  }

  FileStatus Status() const override {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(m_file.Get(), &information) ? StatusOf(information) : FileStatus();
  }

  bool Close() override {
    const bool isWritten = Flush();
    return (!m_file || Fclose(m_file.Release())) && isWritten;
  }

 private:
  // Not through Fread, which cannot tell a failure from the end of the file.
  bool Refill() {
    m_readBuffer.resize(kBufferSize);
    DWORD count = 0;
    if (!ReadFile(m_file.Get(), m_readBuffer.data(), kBufferSize, &count, nullptr)) return false;
    m_unread = {m_readBuffer.data(), count};
    return true;
  }

  // Nothing is written behind a gap.
  bool Flush() {
    m_hasFailed = m_hasFailed || (!m_unwritten.empty() && !WriteAll(m_file.Get(), m_unwritten));
    m_unwritten.clear();
    return !m_hasFailed;
  }

  UniqueHandle m_file;
  std::string m_readBuffer;
  std::string_view m_unread;
  std::string m_unwritten;
  bool m_hasFailed = false;
};

}  // namespace

OpenedFile DiskFiles::Open(const std::string& path, OpenMode mode) {
  if (path.empty() || path.size() >= MAX_PATH) return {};
  UniqueHandle file(OpenHandle(path, mode));
  if (!file) return {nullptr, GetLastError() == ERROR_PATH_NOT_FOUND};
  return {std::make_unique<DiskFile>(std::move(file))};
}

std::optional<FileStatus> DiskFiles::Status(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)) return std::nullopt;
  return StatusOf(attributes);
}

TransferFileSystem::FolderResult DiskFiles::MakeFolder(const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr)) return FolderResult::kCreated;
  // A drive's root gives another error than "already exists".
  return Status(path).value_or(FileStatus()).isFolder ? FolderResult::kExists : FolderResult::kFailed;
}

bool DiskFiles::SetModificationTime(const std::string& path, int64_t modified) {
  if (modified < 0 || modified > INT64_MAX / kTicksPerSecond - kSecondsFrom1601To1970) return false;
  const auto ticks = static_cast<uint64_t>((modified + kSecondsFrom1601To1970) * kTicksPerSecond);
  const FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const UniqueHandle file(OpenExisting(path, FILE_WRITE_ATTRIBUTES));
  return file && SetFileTime(file.Get(), nullptr, &now, &written);
}
