// A structured exception as an object that can be thrown, and that writes a report of itself.
#pragma once

#include <windows.h>

#include "platform/handle.h"

class CSEHException {
 public:
  CSEHException(UINT code, EXCEPTION_POINTERS* pointers);
  // The copy has no file open.
  CSEHException(const CSEHException& other) noexcept;
  CSEHException& operator=(const CSEHException&) = delete;

  UINT GetSeCode() const { return m_nSeCode; }
  // What they point at may be gone once the stack has been unwound.
  EXCEPTION_POINTERS* GetExceptionPointers() const { return m_pExceptionPointers; }

  // Appends to the file named like the host's program, but ending in "log", which then stays open and unshared for as
  // long as this object lives. False when the report could not be written whole.
  bool Report(const char* handlerName) noexcept;

 private:
  // Copied at once, because a handler's calls overwrite the stack on which the system made its records.
  struct Facts {
    DWORD codeSegment = 0;
    DWORD instruction = 0;
    EXCEPTION_RECORD record{};
  };

  bool OpenReportFile();
  // By the rules of wsprintf.
  bool Write(const char* format, ...) const;
  bool WriteReport(const char* handlerName) const;
  void WriteTime() const;
  void WriteExceptionName() const;
  void WriteModuleName() const;

  UINT m_nSeCode;
  EXCEPTION_POINTERS* m_pExceptionPointers;
  Facts m_facts;
  UniqueHandle m_hFile;
};

// For a run-time library's translator hook. The library installs it nowhere.
[[noreturn]] void __cdecl SETranslator(unsigned code, EXCEPTION_POINTERS* pointers);
