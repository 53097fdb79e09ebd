// Thin wrappers of the system's file calls. None throws.
#pragma once

#include <windows.h>

#include <string_view>

// Each returns INVALID_HANDLE_VALUE on failure, and lets others read the file.
HANDLE FopenRead(const char* name);
HANDLE FCreate(const char* name);
HANDLE FopenAppend(const char* name);
// False when the system could not close it.
bool Fclose(HANDLE file);

// Each returns the bytes moved.
DWORD Fwrite(const void* data, DWORD length, HANDLE file);
DWORD Fread(void* data, DWORD length, HANDLE file);
inline bool WriteAll(HANDLE file, std::string_view data) {
  return Fwrite(data.data(), data.size(), file) == data.size();
}

// The next byte, or -1.
int FGetc(HANDLE file);
// Reads up to a CR and skips LFs. A line that fills the buffer loses its last byte to the terminator, and its rest is
// the next line. Null for an empty line as for the end of the file.
char* Fgets(char* buffer, int size, HANDLE file);
// The new position.
DWORD Fseek(HANDLE file, LONG distance, DWORD origin);
