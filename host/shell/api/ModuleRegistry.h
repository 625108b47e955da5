// Modules of the host: the shared libraries it loaded (by instance) and the
// module objects they registered with oapiRegisterModule.
//
// Loading: loading the library runs the module's start-up library, which
// calls InitLib with the module's base address; right after that, the loader
// calls that module's InitModule once. A module that never called InitLib
// is logged and not initialised. Unloading deletes the module's registered
// objects and closes the library, whose start-up library then calls
// ExitModule.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/api/HostApi.h"

namespace simhost {

// A symbol of a loaded module, found by the module's instance; nullptr for
// an unknown instance or a missing symbol.
void* ModuleSymbol(HINSTANCE module, const char* name);

struct LoadedModule {
  std::string name;  // file name without .so / .dll
  std::string path;
  void* library = nullptr;
  HINSTANCE instance = nullptr;
  bool initialised = false;
  char* (*moduleDate)() = nullptr;  // the SDK block's type
  int (*moduleVersion)() = nullptr;
  void (*saveState)(FILEHANDLE) = nullptr;
  void (*loadState)(FILEHANDLE) = nullptr;
  void (*openRenderViewport)(HWND, DWORD, DWORD, BOOL) = nullptr;
};

// Loads one module; false (one log line) when it cannot be loaded.
bool LoadModuleLibrary(const std::string& path);
// The library files (.so, or .dll on Windows) to load from a plugin folder:
// the given names in order, or every library there (sorted) when names is
// empty. Missing names are logged.
std::vector<std::string> ModulePaths(const std::string& pluginDir,
                                     const std::vector<std::string>& names);
const std::vector<LoadedModule>& LoadedModules();
const LoadedModule* FindLoadedModule(const std::string& name);
// Unloads every module, the last loaded first.
void UnloadModuleLibraries();

// Module objects registered with oapiRegisterModule, in registration order.
std::vector<oapi::Module*> RegisteredModules();
// Forgets (without deleting) every object: for tests that own theirs.
void ForgetRegisteredModules();

// Calls fn for every registered module object; an exception is logged with
// `what` and does not stop the others.
void ForEachModule(const char* what, const std::function<void(oapi::Module&)>& fn);

}  // namespace simhost
