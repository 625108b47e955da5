// Whether a standard stream is a terminal, which decides what may be shown
// raw on it.
#pragma once

#include <cstdio>

namespace platform {

bool IsTerminal(std::FILE* stream);

}  // namespace platform
