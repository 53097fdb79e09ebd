// File transfer.
#include "control/member_pattern.h"
#include "core/transfer_link.h"

namespace {

template <auto getter>
std::string FilenameOf(HWND window) {
  char name[1024] = "";
  getter(window, name, sizeof name);
  return name;
}

}  // namespace

STDMETHODIMP CKelCommCtl::put_Upload(BSTR value) {
  return Put("Upload", value, [&](HWND window, const char* name) {
    m_properties.AbortTransfer = false;
    if (!Upload(window, name)) Fail(kFileNotFound, "File not found.");
  });
}

STDMETHODIMP CKelCommCtl::put_Download(BSTR value) {
  return Put("Download", value, [&](HWND window, const char* name) {
    Download(window, name);
    m_properties.AbortTransfer = false;
  });
}

STDMETHODIMP CKelCommCtl::get_AbortTransfer(VARIANT_BOOL* value) {
  return Get("AbortTransfer", value, m_properties.AbortTransfer);
}

STDMETHODIMP CKelCommCtl::put_AbortTransfer(VARIANT_BOOL value) {
  return PutStored("AbortTransfer", m_properties.AbortTransfer, value, [](HWND window, bool aborts) {
    if (aborts) AbortTransfer(window);
  });
}

STDMETHODIMP CKelCommCtl::WaitUntilEndOfTransfer(VARIANT_BOOL* succeeded) {
  return Get(kUnlogged, succeeded, [](HWND window) {
    WaitUntilTransferIsFinished(window);
    // An object that was destroyed during the wait has the status of a success.
    return IsWindow(window) && GetTransferStatus(window) == TransferStatus_Success;
  });
}

STDMETHODIMP CKelCommCtl::get_XferProtocol(XferProtocol* value) { return Get("XferProtocol", value, GetProtocol); }
STDMETHODIMP CKelCommCtl::put_XferProtocol(XferProtocol value) {
  return PutStored("XferProtocol", m_properties.XferProtocol, value, SetProtocol);
}

STDMETHODIMP CKelCommCtl::get_XferStatusDialog(StatusDialog* value) {
  return Get("XferStatusDialog", value, GetTransferDialogType);
}
STDMETHODIMP CKelCommCtl::put_XferStatusDialog(StatusDialog value) {
  return PutStored("XferStatusDialog", m_properties.XferStatusDialog, value, SetTransferDialogType);
}

STDMETHODIMP CKelCommCtl::get_XferPath(BSTR* value) { return Get(kUnlogged, value, m_properties.XferPath); }
STDMETHODIMP CKelCommCtl::put_XferPath(BSTR value) {
  return PutStored(kUnlogged, m_properties.XferPath, value, SetXferPath);
}

STDMETHODIMP CKelCommCtl::get_AutoZModem(VARIANT_BOOL* value) { return Get(kUnlogged, value, m_properties.AutoZModem); }
STDMETHODIMP CKelCommCtl::put_AutoZModem(VARIANT_BOOL value) {
  return PutStored(kUnlogged, m_properties.AutoZModem, value, SetAutoZModem);
}

STDMETHODIMP CKelCommCtl::get_ResumeMethod(ResumeMethod* value) { return Get("ResumeMethod", value, GetResumeMethod); }
STDMETHODIMP CKelCommCtl::put_ResumeMethod(ResumeMethod value) {
  return PutStored("ResumeMethod", m_properties.ResumeMethod, value, SetResumeMethod);
}

STDMETHODIMP CKelCommCtl::get_XferDestFilename(BSTR* value) {
  return Get("XferDestFilename", value, FilenameOf<GetDestFilename>);
}
STDMETHODIMP CKelCommCtl::put_XferDestFilename(BSTR value) { return Put("XferDestFilename", value, SetDestFilename); }

STDMETHODIMP CKelCommCtl::get_XferSourceFilename(BSTR* value) {
  return Get("XferSourceFilename", value, FilenameOf<GetSourceFilename>);
}
STDMETHODIMP CKelCommCtl::get_XferFileSize(long* value) { return Get("XferFileSize", value, GetTransferFileSize); }
STDMETHODIMP CKelCommCtl::get_XferTransferred(long* value) {
  return Get("XferTransferred", value, GetTransferBytesTransferred);
}
STDMETHODIMP CKelCommCtl::get_XferStatus(XferStatus* value) { return Get("XferStatus", value, GetTransferStatus); }
STDMETHODIMP CKelCommCtl::get_XferMessage(BSTR* value) { return Get(kUnlogged, value, GetXferMessage); }
