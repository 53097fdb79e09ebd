// What the test's own process holds, for finding leaks.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <string>

int CountThreads();
int CountHandles();
// The same handles, each with its kind ("Event", "File", "Key"...) and, for keys and files, its path.
std::map<HANDLE, std::string> DescribeHandles();
// Those that are new or different since, to say what leaked.
std::string HandlesSince(const std::map<HANDLE, std::string>& before);
int CountGdiObjects();
// The bytes allocated from all heaps and not yet freed.
size_t HeapBytesInUse();
