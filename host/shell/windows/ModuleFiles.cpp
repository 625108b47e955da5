// GetModuleFileNameA: a module instance is the base address of its library.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "host/shell/ThrowInjection.h"
#include "platform/WinWindow.h"

extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  simhost::InjectedThrowPoint("GetModuleFileNameA");
  if (fileName == nullptr || size == 0) return 0;
  fileName[0] = '\0';
  Dl_info info{};
  if (module == nullptr || dladdr(module, &info) == 0 || info.dli_fname == nullptr ||
      info.dli_fbase != static_cast<void*>(module)) {
    return 0;
  }
  std::size_t n = std::min<std::size_t>(std::strlen(info.dli_fname), size - 1);
  std::memcpy(fileName, info.dli_fname, n);
  fileName[n] = '\0';
  return static_cast<DWORD>(n);
}
