// Test API: makes one host function throw, so that tests can see that the
// modules catch at every border. Off unless a test arms it; the host's
// functions fire it at their throw point (host/shell/api/ThrowPoint.h).
#pragma once

#include <string>

#include "host/shell/api/ThrowPoint.h"

namespace simhost {

// The next call of the host function named `function` ("oapiGetSimMJD",
// "SetThrusterGroupLevel", "MFD::InvalidateDisplay", ...), by any thread,
// throws std::bad_alloc, as an allocation failure inside the host would.
void ThrowOnNextCall(const std::string& function);
// Disarms a pending injection.
void ClearThrowInjection();

}  // namespace simhost
