/*
 * Loads module libraries, initialises them and takes them down again, keeping track of which
 * library registered which module object. Opening a library makes its start-up code report a base
 * address through InitLib; the loader looks for that address before it calls InitModule. While
 * InitModule runs, its instance is noted in the shared state, and oapiRegisterModule stamps it on
 * new objects as their owner. Unloading uses that owner to delete a library's objects while their
 * code is still in memory.
 */
#include "host/shell/api/ModuleRegistry.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>

#include "host/shell/api/Log.h"
#include "host/shell/api/MfdDisplays.h"
#include "host/shell/api/ThrowPoint.h"
#include "platform/Library.h"

namespace simhost {
namespace {

struct Registered {
  oapi::Module* object;
  // UnloadModuleLibraries deletes only objects with an owner; those registered outside an
  // InitModule call stay with whoever made them.
  HINSTANCE owner;  // the module library whose InitModule registered it; nullptr: none
};

struct State {
  // Held only around initLibCalls; the other fields are used without it.
  std::mutex m;  // InitLib may come from a library loaded on another thread
  std::vector<HINSTANCE> initLibCalls;
  std::vector<LoadedModule> loaded;
  std::vector<Registered> objects;
  HINSTANCE initialising = nullptr;
};

State& S() {
  static State* s = new State;  // libraries may unload during exit
  return *s;
}

std::string BaseName(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

// F must be the exact function pointer type of the exported symbol, since the cast checks nothing.
// A missing symbol becomes a null pointer, which callers test before use.
template <typename F>
F Symbol(void* library, const char* name) {
  return reinterpret_cast<F>(platform::LibrarySymbol(library, name));
}

}  // namespace

}  // namespace simhost

// Runs inside OpenLibrary, while the library is still starting up, so it only records the address
// and leaves the rest to LoadModuleLibrary.
void InitLib(HINSTANCE hModule) {
  auto& s = simhost::S();
  std::lock_guard<std::mutex> lock(s.m);
  s.initLibCalls.push_back(hModule);
}

void oapiRegisterModule(oapi::Module* module) {
  using namespace simhost;
  InjectedThrowPoint("oapiRegisterModule");
  if (module == nullptr) {
    WriteLogLine("simhost: oapiRegisterModule: empty module object ignored");
    return;
  }
  auto& s = S();
  for (const auto& r : s.objects) {
    // A second registration of the same object is ignored and the first owner stays, so the object
    // is listed, called and deleted once.
    if (r.object == module) return;
  }
  s.objects.push_back({module, s.initialising});
}

namespace simhost {

void* ModuleSymbol(HINSTANCE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  for (const auto& m : S().loaded) {
    if (m.instance == module) return platform::LibrarySymbol(m.library, name);
  }
  return nullptr;
}

bool LoadModuleLibrary(const std::string& path) {
  State& s = S();
  const std::string name = BaseName(path);
  {
    // Old reports are cleared so that only this opening counts. The lock must be released before
    // OpenLibrary: InitLib takes the same mutex on this thread, and a std::mutex cannot be locked
    // twice.
    std::lock_guard<std::mutex> lock(s.m);
    s.initLibCalls.clear();
  }
  std::string err;
  void* lib = platform::OpenLibrary(path, err);
  if (lib == nullptr) {
    WriteLogLine("simhost: cannot load module " + name + ": " + err);
    return false;
  }
  for (const auto& m : s.loaded) {
    if (m.library == lib) {
      WriteLogLine("simhost: module " + name + " is loaded already");
      // Balances the extra opening just made; the entry from the first load keeps the library in
      // use.
      platform::CloseLibrary(lib);
      return false;
    }
  }
  LoadedModule m;
  m.name = name;
  m.path = path;
  m.library = lib;
  m.moduleDate = Symbol<char* (*)()>(lib, "ModuleDate");
  m.moduleVersion = Symbol<int (*)()>(lib, "GetModuleVersion");
  m.saveState = Symbol<void (*)(FILEHANDLE)>(lib, "opcSaveState");
  m.loadState = Symbol<void (*)(FILEHANDLE)>(lib, "opcLoadState");
  m.openRenderViewport = Symbol<void (*)(HWND, DWORD, DWORD, BOOL)>(lib, "opcOpenRenderViewport");
  auto initModule = Symbol<void (*)(HINSTANCE)>(lib, "InitModule");

  // The instance is the base address that the start-up library reported.
  void* probe =
      initModule ? reinterpret_cast<void*>(initModule) : platform::LibrarySymbol(lib, "ExitModule");
  // An address of a function inside the library leads to its base. InitModule serves if present,
  // otherwise ExitModule; with neither, the base does not count as reported.
  const HINSTANCE base = platform::InstanceOfAddress(probe);
  bool calledInitLib = false;
  {
    std::lock_guard<std::mutex> lock(s.m);
    calledInitLib = base != nullptr && std::find(s.initLibCalls.begin(), s.initLibCalls.end(),
                                                 base) != s.initLibCalls.end();
  }
  if (!calledInitLib) {
    // Not a load failure: the library stays in the list with initialised false, is unloaded like
    // the others, and the function still returns true.
    WriteLogLine("simhost: module " + name + " did not call InitLib; not initialised");
  } else if (initModule == nullptr) {
    WriteLogLine("simhost: module " + name + " has no InitModule; not initialised");
  }
  m.instance = base;
  // Listed before InitModule runs, so that ModuleSymbol already finds the module if its own
  // initialisation asks for a symbol.
  s.loaded.push_back(m);
  if (calledInitLib && initModule != nullptr) {
    // Marks the objects registered during the call as belonging to this library. It is reset below
    // even after an exception, so later registrations are not credited to it.
    s.initialising = base;
    try {
      initModule(base);
      s.loaded.back().initialised = true;
    } catch (...) {
      WriteLogLine("simhost: InitModule of " + name + " failed");
    }
    s.initialising = nullptr;
  }
  std::string line = "simhost: module " + name + " loaded";
  const LoadedModule& back = s.loaded.back();
  if (back.moduleDate != nullptr) {
    const char* date = back.moduleDate();
    line += std::string(" (build ") + (date ? date : "?") + ")";
  }
  if (back.moduleVersion != nullptr) line += " API " + std::to_string(back.moduleVersion());
  WriteLogLine(line);
  return true;
}

std::vector<std::string> ModulePaths(const std::string& pluginDir,
                                     const std::vector<std::string>& names) {
  namespace fs = std::filesystem;
  std::vector<std::string> paths;
  if (names.empty()) {
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pluginDir, ec)) {
      if (e.path().extension() == platform::kLibrarySuffix) paths.push_back(e.path().string());
    }
    // Directory order is unspecified; sorting makes the load order repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  for (const auto& n : names) {
    fs::path p = fs::path(pluginDir) / (n + platform::kLibrarySuffix);
    if (fs::exists(p)) {
      paths.push_back(p.string());
    } else {
      WriteLogLine("simhost: no module " + n + " in " + pluginDir);
    }
  }
  return paths;
}

// Refers to the live list: loading or unloading a module can invalidate references into it, as
// well as the pointer FindLoadedModule returns.
const std::vector<LoadedModule>& LoadedModules() { return S().loaded; }

const LoadedModule* FindLoadedModule(const std::string& name) {
  for (const auto& m : S().loaded) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

void UnloadModuleLibraries() {
  State& s = S();
  while (!s.loaded.empty()) {
    // Copied and removed from the list first, so while its objects are being destroyed
    // ModuleSymbol no longer finds this module.
    LoadedModule m = s.loaded.back();
    s.loaded.pop_back();
    // Nothing of the library may be called once it is gone: its displays,
    // modes and module objects go first.
    if (m.instance != nullptr) DropMfdModesOf(m.instance);
    // The library's objects are moved out before any is deleted, so a destructor that calls back
    // into the registry does not disturb the loop over s.objects.
    std::vector<Registered> mine;
    for (auto it = s.objects.begin(); it != s.objects.end();) {
      if (it->owner == m.instance && m.instance != nullptr) {
        mine.push_back(*it);
        it = s.objects.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& r : mine) {
      try {
        delete r.object;
      } catch (...) {
        WriteLogLine("simhost: destructor of a module object of " + m.name + " failed");
      }
    }
    // Comes after the deletions because the destructors' code lies in this library.
    platform::CloseLibrary(m.library);
    WriteLogLine("simhost: module " + m.name + " unloaded");
  }
}

std::vector<oapi::Module*> RegisteredModules() {
  std::vector<oapi::Module*> list;
  for (const auto& r : S().objects) list.push_back(r.object);
  return list;
}

void ForgetRegisteredModules() { S().objects.clear(); }

void ForEachModule(const char* what, const std::function<void(oapi::Module&)>& fn) {
  // Walks a copy of the list, so a callback may register another module object; that one is first
  // called in the next round.
  for (oapi::Module* m : RegisteredModules()) {
    try {
      fn(*m);
    } catch (const std::exception& e) {
      WriteLogLine(std::string("simhost: ") + what + " of a module failed: " + e.what());
    } catch (...) {
      WriteLogLine(std::string("simhost: ") + what + " of a module failed");
    }
  }
}

}  // namespace simhost
