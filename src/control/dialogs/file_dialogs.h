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
  FileDialog(HWND parent, int templateId, int pathItem, int protocol);

  // What the dialog shows at first, and OK writes to.
  virtual std::string& Path() = 0;
  // Nothing when the user cancels.
  virtual std::optional<std::string> Browse(const std::string& typed) const = 0;

 private:
  void OnInitDialog() override;
  void OnCommand(UINT code, UINT id) override;

  const int m_pathItem;
  int m_nProtocol;
};

class CSendFileDialog : public FileDialog {
 public:
  CSendFileDialog(HWND parent, int protocol, std::string_view filename);

  const std::string& GetFilename() const { return m_szFilename; }

 private:
  std::string& Path() override { return m_szFilename; }
  std::optional<std::string> Browse(const std::string& typed) const override;

  std::string m_szFilename;
};

class CReceiveFileDialog : public FileDialog {
 public:
  CReceiveFileDialog(HWND parent, int protocol, std::string_view folder);

  const std::string& GetFolder() const { return m_szFolder; }

 private:
  std::string& Path() override { return m_szFolder; }
  std::optional<std::string> Browse(const std::string& typed) const override;

  std::string m_szFolder;
};
