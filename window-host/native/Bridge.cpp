// The one bridge of the process, made at the first call into it.
#include <string>

#include "window-host/native/DialogProc.h"
#include "window-host/native/Wrapper.h"

namespace Burnwise::Client {

Wrapper* wrapper = nullptr;

namespace {

// The managed launcher lives beside the module file.
constexpr const char* kLauncherFile = "Burnwise.Client.dll";

std::string LauncherFile() {
  char path[4096] = {};
  DWORD n = GetModuleFileNameA(g_hInst, path, sizeof path);
  std::string file(path, n);
  auto slash = file.find_last_of("/\\");
  return (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + kLauncherFile;
}

}  // namespace

Wrapper& Bridge() {
  // Destroyed when the module is unloaded at the end of the process.
  static Wrapper theWrapper(CreateLauncher(LauncherFile()));
  wrapper = &theWrapper;
  return theWrapper;
}

}  // namespace Burnwise::Client
