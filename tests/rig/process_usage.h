// What the test's own process holds, for finding leaks.
#pragma once

#include <cstddef>

int CountThreads();
int CountHandles();
int CountGdiObjects();
// The bytes allocated from all heaps and not yet freed.
size_t HeapBytesInUse();
