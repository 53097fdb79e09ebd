// The round over the queued files, in every protocol.
#include "transfer/xyzmodem/zmodem.h"

namespace {

bool ClimbsOutOfFolder(std::string_view name) {
  return name.starts_with('/') || name.starts_with('\\') || name.find("../") != std::string_view::npos ||
         name.find("..\\") != std::string_view::npos;
}

std::string BaseName(const std::string& name) { return name.substr(name.rfind('/') + 1); }

std::string HeaderBlock(const std::string& name, const FileStatus& status) {
  return BaseName(name) + '\0' + DescribeFile(status) + '\0';
}

}  // namespace

bool CZModem::SendBatch() {
  for (;;) {
    std::string source;
    std::string name;
    xfBeginSendFile(m_transfer, source, name);
    if (source.empty()) return EndBatch();

    const Outcome outcome = wcs(source, name);
    // Closed before the report: the host's handler may want to delete it.
    m_outgoing.stream.reset();
    if (outcome == Outcome::kDone) {
      ShowStatus("File transferred successfully.");
      xfFileDone(m_transfer);
      continue;
    }
    if (outcome == Outcome::kFailed) ShowStatus("Transfer failed.");
    xfFileSkipped(m_transfer);
    if (outcome == Outcome::kFailed) return false;
  }
}

bool CZModem::EndBatch() {
  if (m_filesOpened == 0) {
    if (m_isZModem) WaitForReceiverStart();
    SendCancel();
    return m_isZModem;
  }

  ShowStatus("Terminating transfer...");
  if (m_isZModem) {
    SayGoodbye();
  } else if (m_hasFileHeaders) {
    // After streaming, only the request for a further name shows that the receiver is content.
    return wctxpn("") == Outcome::kDone || !m_isStreaming;
  }
  return true;
}

CZModem::Outcome CZModem::wcs(const std::string& source, const std::string& name) {
  Trace("wcs: name=%s", source.c_str());
  // Reported skipped with the failure, like every file that fails.
  if (ClimbsOutOfFolder(name)) {
    SendCancel();
    return Outcome::kFailed;
  }

  m_outgoing = {};
  m_outgoing.stream = m_transfer.files.Open(source, OpenMode::kReadShared).file;
  if (!m_outgoing.stream) {
    if (!m_transfer.files.Status(source).value_or(FileStatus()).isFolder) {
      return SkipUnsendable("Unable to read file...");
    }
    ShowStatus("Directories not supported...");
    return Outcome::kSkipped;
  }
  const FileStatus& status = m_outgoing.status = m_outgoing.stream->Status();
  if (status.size > kLargestFile) return SkipUnsendable("File too large...");
  if (m_hasFileHeaders) {
    // An empty name would end a YModem batch, and a size that is cut short would cut the file.
    const bool fits = HeaderBlock(name, status).size() <= (m_isZModem ? kLongBlock : kShortBlock);
    if (!fits || BaseName(name).empty()) return SkipUnsendable("Unable to send filename...");
  }

  xfBeginFile(m_transfer);
  xfSetTotalSize(m_transfer, status.size);
  ++m_filesOpened;
  const Outcome outcome = wctxpn(name);
  if (outcome == Outcome::kSkipped) ShowStatus("File as skipped.");
  if (outcome != Outcome::kDone || m_isZModem) return outcome;
  return wctx(status.size) ? Outcome::kDone : Outcome::kFailed;
}

// The other files still go, and the transfer fails at its end.
CZModem::Outcome CZModem::SkipUnsendable(const char* status) {
  ShowStatus(status);
  ++m_errorFiles;
  return Outcome::kSkipped;
}

// Announces the open file, or with an empty name the end of the batch. In ZModem that leads on to the whole file.
CZModem::Outcome CZModem::wctxpn(const std::string& name) {
  ShowStatus("Sending filename...");
  Trace("wctxpn: %s", name.c_str());
  if (!m_hasFileHeaders) return Outcome::kDone;
  if (!m_isZModem && !WaitForReceiverStart()) return Outcome::kFailed;

  Trace("wctxpn: %s", name.empty() ? "" : DescribeFile(m_outgoing.status).c_str());
  std::string block = name.empty() ? "" : HeaderBlock(name, m_outgoing.status);
  if (m_isZModem) return SendFileHeader(block);
  block.resize(kShortBlock, '\0');
  return SendBlock(block, 0) ? Outcome::kDone : Outcome::kFailed;
}

// Into m_data. Less only at the end of the file.
bool CZModem::ReadSendFile(size_t length) {
  m_data.resize(length);
  const std::optional<size_t> count = m_outgoing.stream->Read(m_data);
  m_data.resize(count.value_or(0));
  // The file may have grown since it was opened.
  if (count && int64_t{m_outgoing.position} + std::ssize(m_data) <= kLargestFile) return true;
  ShowStatus("Unable to read file...");
  return false;
}
