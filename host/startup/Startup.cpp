// Library entry routine and version export linked into every module: the
// host's InitLib when the library is attached to the process, the module's
// ExitModule when it is detached.
#include <cstdio>
#include <cstring>

#include "host/api/HostApi.h"

namespace {

// The host's date-to-integer rule: "Mmm dd yyyy" to the six digits YYMMDD.
int Date2Int(const char* date) {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char month[4] = {};
  int day = 0, year = 0;
  if (std::sscanf(date, "%3s %d %d", month, &day, &year) != 3) return 0;
  int m = 0;
  for (int i = 0; i < 12; ++i) {
    if (std::strcmp(month, kMonths[i]) == 0) m = i + 1;
  }
  return (year % 100) * 10000 + m * 100 + day;
}

}  // namespace

DLLCLBK int GetModuleVersion() {
  static const int version = Date2Int("Aug 30 2010");
  return version;
}

#if defined(_WIN32)

// Defined by the module, as the host's start-up library requires.
extern "C" void ExitModule(HINSTANCE hModule);

// Nothing may escape a library entry routine: the loader cannot take it.
extern "C" BOOL WINAPI DllMain(HINSTANCE hModule, DWORD reason, LPVOID /*reserved*/) {
  try {
    if (reason == DLL_PROCESS_ATTACH) {
      InitLib(hModule);
    } else if (reason == DLL_PROCESS_DETACH) {
      ExitModule(hModule);
    }
  } catch (...) {
  }
  return TRUE;
}

#else

#include <dlfcn.h>

// Defined by the module; optional.
extern "C" void ExitModule(HINSTANCE hModule) __attribute__((weak));

namespace {

// A module instance is the base address of its library, as on Windows.
HINSTANCE ThisModule() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&Date2Int), &info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void AttachModule() {
  try {
    InitLib(ThisModule());
  } catch (...) {
  }
}

__attribute__((destructor)) void DetachModule() {
  try {
    if (ExitModule != nullptr) ExitModule(ThisModule());
  } catch (...) {
  }
}

}  // namespace

#endif
