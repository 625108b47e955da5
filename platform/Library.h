// Shared libraries (DLLs on Windows): loading, symbols by name, and the
// module instance of an address. On Windows an instance is the base
// address of the library's image, and so it is here.
#pragma once

#include <string>

#include "platform/WinTypes.h"

namespace platform {

// File name ending of loadable libraries: ".dll" or ".so".
extern const char* const kLibrarySuffix;

// A loaded library; nullptr is none.
using Library = void*;

// Loads the library at `path`, running its start-up code; nullptr with the
// system's reason in `error` when it cannot be loaded.
Library OpenLibrary(const std::string& path, std::string& error);
// The exported symbol `name` of the library; nullptr when it has none.
void* LibrarySymbol(Library library, const char* name);
void CloseLibrary(Library library);
// The instance (image base) of the loaded library or program that holds
// `address`; nullptr when none does.
HINSTANCE InstanceOfAddress(const void* address);
// The file of the library or program whose instance is `instance`; empty
// when there is none.
std::string InstanceFile(HINSTANCE instance);

}  // namespace platform
