// host/api in a build against the host's SDK (cmake/OrbiterSdk.cmake): the
// SDK's own headers in place of our declarations of them.
#pragma once

// The SDK's inline code calls min and max unqualified; with NOMINMAX the
// system's macros are gone, so the standard library's stand in.
#include <algorithm>
using std::max;
using std::min;

#include <Orbitersdk.h>
