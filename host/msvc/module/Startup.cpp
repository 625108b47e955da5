// The start-up glue that the host's SDK links into every module, for a
// module built with MinGW: at attach the host's InitLib, at detach the
// module's ExitModule (or opcDLLExit) found by name at attach, and the
// GetModuleVersion export from the host's Date2Int.
#include "host/msvc/module/Forwarders.h"

namespace {

using InitLibFn = void (*)(HINSTANCE);
using Date2IntFn = int (*)(char*);
using ExitFn = void (*)(HINSTANCE);
BURNWISE_HOST_IMPORT(InitLibFn, hostInitLib, "?InitLib@@YAXPAUHINSTANCE__@@@Z");
BURNWISE_HOST_IMPORT(Date2IntFn, hostDate2Int, "?Date2Int@@YAHPAD@Z");

// The date of the interface edition the modules are written for.
char kInterfaceDate[] = "Aug 30 2010";

ExitFn exitModule = nullptr;

void AttachOrDetach(HINSTANCE hModule, DWORD reason) {
  if (reason == DLL_PROCESS_ATTACH) {
    exitModule =
        reinterpret_cast<ExitFn>(reinterpret_cast<void*>(GetProcAddress(hModule, "ExitModule")));
    if (exitModule == nullptr) {
      exitModule =
          reinterpret_cast<ExitFn>(reinterpret_cast<void*>(GetProcAddress(hModule, "opcDLLExit")));
    }
    hostInitLib(hModule);
  } else if (reason == DLL_PROCESS_DETACH) {
    if (exitModule != nullptr) exitModule(hModule);
  }
}

}  // namespace

DLLCLBK int GetModuleVersion() {
  static const int version = hostDate2Int(kInterfaceDate);
  return version;
}

// Nothing may escape a library entry routine: the loader cannot take it.
extern "C" BOOL WINAPI DllMain(HINSTANCE hModule, DWORD reason, LPVOID /*reserved*/) {
  try {
    AttachOrDetach(hModule, reason);
  } catch (...) {
  }
  return TRUE;
}
