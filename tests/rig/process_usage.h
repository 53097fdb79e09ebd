// What the test's own process holds, for finding leaks.
#pragma once

#include <cstddef>
#include <map>
#include <string>

int CountThreads();
int CountHandles();
// The same handles by the name of their kind ("Event", "File", "Key"...), to say what leaked.
std::map<std::string, int> CountHandlesByType();
int CountGdiObjects();
// The bytes allocated from all heaps and not yet freed.
size_t HeapBytesInUse();
