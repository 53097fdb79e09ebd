// The type library is read from the library's own file, so it is there without being registered. Failures are thrown.
#pragma once

#include "com/com_ptr.h"

ComPtr<ITypeLib> LoadOwnTypeLibrary();
ComPtr<ITypeInfo> LoadOwnTypeInfo(REFGUID guid);

void RegisterOwnTypeLibrary();
void UnregisterOwnTypeLibrary();
