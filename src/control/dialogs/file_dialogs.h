// The dialogs that ask for a path and a protocol before a transfer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "control/dialogs/my_dialog.h"

class FileDialog : public CMyDialog {
 public:
  // An XferProtocol, or -1 when none was selected.
  int GetProtocol() const { return m_nProtocol; }

 protected:
  FileDialog(HWND parent, int templateId, int pathItem, int protocol, std::string_view path);

  // Nothing when the user cancels.
  virtual std::optional<std::string> Browse(const std::string& typed) const = 0;

  std::string m_path;

 private:
  void OnInitDialog() override;
  void OnCommand(UINT code, UINT id) override;

  const int m_pathItem;
  int m_nProtocol;
};

class CSendFileDialog : public FileDialog {
 public:
  CSendFileDialog(HWND parent, int protocol, std::string_view filename);

  const std::string& GetFilename() const { return m_path; }

 private:
  std::optional<std::string> Browse(const std::string& typed) const override;
};

class CReceiveFileDialog : public FileDialog {
 public:
  CReceiveFileDialog(HWND parent, int protocol, std::string_view folder);

  const std::string& GetFolder() const { return m_path; }

 private:
  std::optional<std::string> Browse(const std::string& typed) const override;
};
