#include <vector>

#include "platform/scope.h"
#include "portwright.h"

int WINAPI GetFileVersion(const char* path, DWORD* mostSignificant, DWORD* leastSignificant) {
  if (!path || !mostSignificant || !leastSignificant) return 0;
  *mostSignificant = *leastSignificant = 0;
  return WithoutThrowing([&] {
    std::vector<char> resource(GetFileVersionInfoSizeA(path, nullptr));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    if (resource.empty() || !GetFileVersionInfoA(path, 0, resource.size(), resource.data()) ||
        !VerQueryValueA(resource.data(), "\\", reinterpret_cast<void**>(&fixed), &size) || size < sizeof *fixed) {
      return 0;
    }
    *mostSignificant = fixed->dwFileVersionMS;
    *leastSignificant = fixed->dwFileVersionLS;
    return 1;
  });
}
