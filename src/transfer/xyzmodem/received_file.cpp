// Where a received file goes, and what becomes of one that is there already.
#include <utility>

#include "transfer/xyzmodem/zmodem.h"

namespace {

constexpr size_t kLongestPath = 511;
constexpr unsigned kFileTypeBits = 0xF000;
// The end of an interrupted file is not trusted.
constexpr int64_t kResumeUnit = 512;

bool ShouldReplace(int management, const FileStatus& existing, const FileHeader& offer) {
  // Some file systems keep times in steps of two seconds.
  const bool isNewer = existing.modified + 1 < offer.modified;
  switch (management) {
    case ZMNEWL:
      return offer.size.value_or(kUnknownSize) > existing.size || isNewer;
    case ZMNEW:
      return isNewer;
    default:
      return management == ZMAPND || management == ZMCLOB;
  }
}

}  // namespace

int CZModem::ProcessFileHeader(const FileHeader& header) {
  m_transfer.receivePosition = 0;
  m_incoming = {.stream = nullptr, .path = header.name, .header = header};
  const OpenMode mode = ApplyFileOptions();

  if (!IsSafeSenderName(header.name)) {
    SendCancel();
    ShowStatus("Security Violation");
    SendAttentionAndCancel();
    return kLineError;
  }

  xfBeginFile(m_transfer);
  xfBeginReceiveFile(m_transfer, m_incoming.path, m_incoming.path);
  if (m_incoming.path.size() > kLongestPath || header.size > kLargestFile) return ZFERR;
  xfSetTotalSize(m_transfer, header.size.value_or(kUnknownSize));

  if (const auto existing = m_transfer.files.Status(m_incoming.path)) return OpenOverExisting(*existing, mode);
  return m_remoteManagement & ZMSKNOLOC ? SkipReceiveFile() : CreateReceiveFile(mode);
}

// Our own options prevail over the sender's.
OpenMode CZModem::ApplyFileOptions() {
  if (m_remoteConversion == ZCBIN && m_localConversion != ZCRESUM) m_localConversion = ZCBIN;
  if (m_localConversion != kNoConversion) m_remoteConversion = m_localConversion;
  if (m_options.management != kNoManagement) m_remoteManagement = m_options.management;

  const bool isAskedAsText = m_options.textOverride || m_remoteConversion == ZCNL;
  m_incoming.isBinary = m_options.binaryOverride || !isAskedAsText || m_remoteConversion == ZCBIN ||
                        (m_incoming.header.mode & kFileTypeBits);
  const bool isConverted = m_remoteConversion == ZCBIN || (m_remoteConversion == ZCNL && !m_options.binaryOverride);
  const bool appends = !isConverted && (m_remoteManagement & ZMMASK) == ZMAPND;
  return appends ? OpenMode::kAppend : OpenMode::kCreate;
}

int CZModem::OpenOverExisting(const FileStatus& existing, OpenMode mode) {
  const int management = m_remoteManagement & ZMMASK;
  if (management == ZMPROT) return SkipReceiveFile();
  Trace("Current %s is %ld %ld", m_incoming.path.c_str(), static_cast<long>(existing.size),
        static_cast<long>(existing.modified));

  if (m_incoming.isBinary && m_remoteConversion == ZCRESUM) {
    // A longer file is not the start of this one, and its tail would outlast the transfer.
    if (existing.size > m_incoming.header.size.value_or(kUnknownSize)) return CreateReceiveFile(mode);
    return ResumeReceiveFile(existing.size - existing.size % kResumeUnit);
  }
  return ShouldReplace(management, existing, m_incoming.header) ? CreateReceiveFile(mode) : SkipReceiveFile();
}

int CZModem::ResumeReceiveFile(int64_t position) {
  std::unique_ptr<TransferFile> stream = m_transfer.files.Open(m_incoming.path, OpenMode::kUpdate).file;
  if (!stream || !stream->Seek(position)) return ZFERR;
  m_incoming.stream = std::move(stream);
  m_transfer.receivePosition = position;
  xfSetProgress(m_transfer, position, kLongBlock);
  Trace("Crash recovery at %ld", static_cast<long>(position));
  return 0;
}

int CZModem::CreateReceiveFile(OpenMode mode) {
  OpenedFile opened = m_transfer.files.Open(m_incoming.path, mode);
  if (opened.isFolderMissing && MakeDirectories(m_incoming.path) > 0) {
    opened = m_transfer.files.Open(m_incoming.path, mode);
  }
  m_incoming.stream = std::move(opened.file);
  return m_incoming.stream ? 0 : ZFERR;
}

int CZModem::SkipReceiveFile() {
  Trace("Skipping %s", m_incoming.path.c_str());
  return ZSKIP;
}

int CZModem::MakeDirectories(const std::string& path) {
  using enum TransferFileSystem::FolderResult;
  int created = 0;
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    // Such a part names no new folder. Nor does a drive, which refuses to be created.
    if (folder == "." || folder.ends_with('/') || folder.ends_with("/.") || folder.ends_with(':')) continue;
    const auto result = m_transfer.files.MakeFolder(folder);
    if (result == kFailed) break;
    if (result == kCreated) {
      Trace("Made directory %s\n", folder.c_str());
      ++created;
    }
  }
  return created;
}

bool CZModem::StoreData(std::string_view data, bool isReported) {
  if (m_transfer.receivePosition + std::ssize(data) > kLargestFile) return false;
  m_transfer.receivePosition += std::ssize(data);
  if (isReported) xfSetProgress(m_transfer, m_transfer.receivePosition, static_cast<int>(data.size()));
  if (data.empty() || m_incoming.hasTextEnded) return true;
  if (m_incoming.isBinary) return m_incoming.stream->Write(data);

  std::string text(data.substr(0, data.find(kFiller)));
  m_incoming.hasTextEnded = text.size() < data.size();
  std::erase(text, '\r');
  return m_incoming.stream->Write(text);
}

bool CZModem::CloseReceiveFile() {
  if (!m_incoming.stream) return true;
  if (!std::exchange(m_incoming.stream, nullptr)->Close()) return false;
  if (m_incoming.header.modified != 0) {
    m_transfer.files.SetModificationTime(m_incoming.path, m_incoming.header.modified);
  }
  ShowStatus("Transfer successful.");
  return true;
}
