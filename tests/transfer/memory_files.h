// A disk in memory. It includes no Windows header.
#pragma once

#include <algorithm>
#include <map>
#include <set>

#include "transfer/transfer_files.h"

// Keeps files as strings in a map and serves the transfer engine's file calls from it, so a test
// can prepare the disk, inject faults and look at the result. An open file holds a reference to
// its map entry, so bytes written show in the contents at once, and no entry may be erased while a
// file on it is open. The fault fields are read at each call and can be changed midway.
class MemoryFiles final : public TransferFileSystem {
 public:
  std::map<std::string, std::string> contents;  // by path, as the engine spells it
  std::map<std::string, int64_t> times;
  std::set<std::string> folders;  // those that a path names before a "/"; all others exist

  // Faults.
  bool refusesToCreate = false;
  size_t roomPerFile = SIZE_MAX;
  size_t readablePerFile = SIZE_MAX;
  bool failsToClose = false;
  std::optional<int64_t> claimedSize;

  int openFiles = 0;

  OpenedFile Open(const std::string& path, OpenMode mode) override {
    const size_t slash = path.rfind('/');
    // The flag set here tells a missing folder from the other refusals, which return an empty
    // result.
    if (slash != std::string::npos && !folders.contains(path.substr(0, slash))) return {nullptr, true};
    const bool creates = mode == OpenMode::kCreate || mode == OpenMode::kAppend;
    // Creating over an existing file is allowed, but with refusesToCreate even an append to one
    // fails.
    if (path.empty() || folders.contains(path) || (creates ? refusesToCreate : !contents.contains(path))) return {};
    if (mode == OpenMode::kCreate) contents[path].clear();
    return {std::make_unique<File>(*this, path, mode == OpenMode::kAppend ? contents[path].size() : 0)};
  }

  std::optional<FileStatus> Status(const std::string& path) override {
    if (folders.contains(path)) return FileStatus{.mode = 040777, .isFolder = true};
    if (!contents.contains(path)) return std::nullopt;
    return FileStatus{claimedSize.value_or(contents[path].size()), times[path], 0100666};
  }

  FolderResult MakeFolder(const std::string& path) override {
    if (refusesToCreate || contents.contains(path)) return FolderResult::kFailed;
    return folders.insert(path).second ? FolderResult::kCreated : FolderResult::kExists;
  }

  bool SetModificationTime(const std::string& path, int64_t modified) override {
    times[path] = modified;
    return contents.contains(path);
  }

 private:
  class File final : public TransferFile {
   public:
    File(MemoryFiles& disk, const std::string& path, size_t position)
        : m_disk(disk), m_path(path), m_bytes(disk.contents[path]), m_position(position) {
      ++disk.openFiles;
    }
    ~File() override { --m_disk.openFiles; }

    std::optional<size_t> Read(std::span<char> buffer) override {
      // A seek may leave the position past the end, where copy would throw.
      const size_t count = m_position < m_bytes.size() ? m_bytes.copy(buffer.data(), buffer.size(), m_position) : 0;
      m_position += count;
      // The read that crosses the limit fails as a whole: with a limit of 10 and 8-byte reads of a
      // long file, the second one fails.
      return m_position <= m_disk.readablePerFile ? std::optional(count) : std::nullopt;
    }

    bool Write(std::string_view data) override {
      // Once a write has failed, later ones fail too, and so does Close.
      m_hasFailed = m_hasFailed || m_position + data.size() > m_disk.roomPerFile;
      if (m_hasFailed) return false;
      // A gap left by a seek past the end is filled with zero bytes.
      m_bytes.resize(std::max(m_bytes.size(), m_position));
      m_bytes.replace(m_position, data.size(), data);
      m_position += data.size();
      return true;
    }

    bool Seek(int64_t position) override {
      if (position >= 0) m_position = static_cast<size_t>(position);
      return position >= 0;
    }

    FileStatus Status() const override { return m_disk.Status(m_path).value_or(FileStatus()); }
    bool Close() override { return !m_hasFailed && !m_disk.failsToClose; }

   private:
    MemoryFiles& m_disk;
    std::string m_path;
    std::string& m_bytes;
    size_t m_position;
    bool m_hasFailed = false;
  };
};
