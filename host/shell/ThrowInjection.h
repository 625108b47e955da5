// Test API: makes one host function throw, so that tests can see that the
// modules catch at every border. Off unless a test arms it.
#pragma once

#include <string>

namespace simhost {

// The next call of the host function named `function` ("oapiGetSimMJD",
// "SetThrusterGroupLevel", "MFD::InvalidateDisplay", ...), by any thread,
// throws std::bad_alloc, as an allocation failure inside the host would.
void ThrowOnNextCall(const std::string& function);
// Disarms a pending injection.
void ClearThrowInjection();
// True while an injection is armed and has not fired.
bool ThrowInjectionArmed();

// Called first by every host function that a module can reach: throws
// std::bad_alloc when the injection is armed for `function`.
void InjectedThrowPoint(const char* function);

}  // namespace simhost
