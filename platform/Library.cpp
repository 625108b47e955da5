/*
 * Loads shared libraries, finds their symbols and tells which loaded module an address belongs to,
 * with one set of functions for Windows and one for systems with dlopen. An instance found by
 * InstanceOfAddress can be passed to InstanceFile for its path.
 */
#include "platform/Library.h"

#if defined(_WIN32)

namespace platform {

const char* const kLibrarySuffix = ".dll";

Library OpenLibrary(const std::string& path, std::string& error) {
  HMODULE module = ::LoadLibraryA(path.c_str());
  if (module == nullptr) error = "error " + std::to_string(::GetLastError());
  return reinterpret_cast<Library>(module);
}

void* LibrarySymbol(Library library, const char* name) {
  return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(Library library) { ::FreeLibrary(static_cast<HMODULE>(library)); }

HINSTANCE InstanceOfAddress(const void* address) {
  HMODULE module = nullptr;
  // The first flag makes the call take an address instead of a module name; the second leaves the
  // reference count alone, so the result needs no FreeLibrary.
  if (!::GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(address), &module)) {
    return nullptr;
  }
  return module;
}

std::string InstanceFile(HINSTANCE instance) {
  if (instance == nullptr) return {};
  std::string path(MAX_PATH, '\0');
  for (;;) {
    // With 260 characters, lengths up to 258 are accepted; 259 or 260 leads to another try with
    // 520.
    const DWORD n = ::GetModuleFileNameA(instance, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A full buffer may mean a cut name: try again with more room.
    if (n < path.size() - 1) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace platform

#else

#include <dlfcn.h>

namespace platform {

const char* const kLibrarySuffix = ".so";

Library OpenLibrary(const std::string& path, std::string& error) {
  // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
  // keeps the library's symbols from serving libraries loaded later.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = ::dlerror();
    error = reason != nullptr ? reason : "unknown error";
  }
  return library;
}

void* LibrarySymbol(Library library, const char* name) { return ::dlsym(library, name); }

void CloseLibrary(Library library) { ::dlclose(library); }

HINSTANCE InstanceOfAddress(const void* address) {
  Dl_info info{};
  if (address == nullptr || ::dladdr(address, &info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

std::string InstanceFile(HINSTANCE instance) {
  Dl_info info{};
  // dladdr accepts addresses anywhere inside a library, so the base is compared as well: only the
  // value InstanceOfAddress gives counts as an instance.
  if (instance == nullptr || ::dladdr(instance, &info) == 0 || info.dli_fname == nullptr ||
      info.dli_fbase != static_cast<void*>(instance)) {
    return {};
  }
  return info.dli_fname;
}

}  // namespace platform

#endif
