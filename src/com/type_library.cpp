#include "com/type_library.h"

#include "com/boundary.h"
#include "platform/module.h"
#include "platform/scope.h"

ComPtr<ITypeLib> LoadOwnTypeLibrary() {
  ComPtr<ITypeLib> library;
  ThrowIfFailed(LoadTypeLibEx(WideModulePath(LibraryInstance()).c_str(), REGKIND_NONE, library.Put()));
  return library;
}

ComPtr<ITypeInfo> LoadOwnTypeInfo(REFGUID guid) {
  ComPtr<ITypeInfo> type;
  ThrowIfFailed(LoadOwnTypeLibrary()->GetTypeInfoOfGuid(guid, type.Put()));
  return type;
}

void RegisterOwnTypeLibrary() {
  std::wstring path = WideModulePath(LibraryInstance());
  std::wstring helpFolder = path.substr(0, path.rfind(L'\\'));
  ThrowIfFailed(RegisterTypeLib(LoadOwnTypeLibrary().Get(), path.data(), helpFolder.data()));
}

void UnregisterOwnTypeLibrary() {
  const ComPtr<ITypeLib> library = LoadOwnTypeLibrary();
  TLIBATTR* identity = nullptr;
  ThrowIfFailed(library->GetLibAttr(&identity));
  const ScopeExit release([&] { library->ReleaseTLibAttr(identity); });
  ThrowIfFailed(UnRegisterTypeLib(identity->guid, identity->wMajorVerNum, identity->wMinorVerNum, identity->lcid,
                                  identity->syskind));
}
