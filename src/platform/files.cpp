#include "platform/files.h"

#include "platform/log.h"

namespace {

HANDLE Open(const char* label, const char* name, DWORD access, DWORD disposition) {
  return TracedOr(INVALID_HANDLE_VALUE, label, [&] {
    return CreateFileA(name, access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  });
}

}  // namespace

HANDLE FopenRead(const char* name) { return Open("Transfer: FopenRead", name, GENERIC_READ, OPEN_EXISTING); }

HANDLE FCreate(const char* name) { return Open("Transfer: FCreate", name, GENERIC_WRITE, CREATE_ALWAYS); }

HANDLE FopenAppend(const char* name) {
  const HANDLE file = Open("Transfer: FopenAppend", name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
  if (file != INVALID_HANDLE_VALUE) Fseek(file, 0, FILE_END);
  return file;
}

bool Fclose(HANDLE file) {
  return TracedOr(false, "Transfer: Fclose", [&] { return CloseHandle(file) != FALSE; });
}

DWORD Fwrite(const void* data, DWORD length, HANDLE file) {
  return TracedOr(DWORD{0}, "Transfer: Fwrite", [&] {
    DWORD written = 0;
    WriteFile(file, data, length, &written, nullptr);
    return written;
  });
}

DWORD Fread(void* data, DWORD length, HANDLE file) {
  return TracedOr(DWORD{0}, "Transfer: Fread", [&] {
    DWORD read = 0;
    ReadFile(file, data, length, &read, nullptr);
    return read;
  });
}

int FGetc(HANDLE file) {
  return TracedOr(-1, "Transfer: FGetc", [&] {
    unsigned char byte = 0;
    return Fread(&byte, 1, file) == 1 ? byte : -1;
  });
}

char* Fgets(char* buffer, int size, HANDLE file) {
  return TracedOr<char*>(nullptr, "Transfer: Fgets", [&]() -> char* {
    if (size <= 0) return nullptr;
    int length = 0;
    while (length < size) {
      const int byte = FGetc(file);
      if (byte == -1 || byte == '\r') break;
      if (byte != '\n') buffer[length++] = static_cast<char>(byte);
    }
    buffer[length < size ? length : size - 1] = '\0';
    return length > 0 ? buffer : nullptr;
  });
}

DWORD Fseek(HANDLE file, LONG distance, DWORD origin) {
  return TracedOr(DWORD{0}, "Transfer: Fseek", [&] { return SetFilePointer(file, distance, nullptr, origin); });
}
