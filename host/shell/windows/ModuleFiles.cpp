// GetModuleFileNameA: a module instance is the base address of its library.
#include <algorithm>
#include <cstring>

#include "host/shell/api/ThrowPoint.h"
#include "platform/Library.h"
#include "platform/WinWindow.h"

extern "C" DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  simhost::InjectedThrowPoint("GetModuleFileNameA");
  if (fileName == nullptr || size == 0) return 0;
  fileName[0] = '\0';
  const std::string file = platform::InstanceFile(module);
  if (file.empty()) return 0;
  // One byte is held back for the terminator, so a longer path is cut: with size 8, a 20-character
  // path gives 7 characters and the result 7. The terminator is not counted.
  std::size_t n = std::min<std::size_t>(file.size(), size - 1);
  std::memcpy(fileName, file.data(), n);
  fileName[n] = '\0';
  return static_cast<DWORD>(n);
}
