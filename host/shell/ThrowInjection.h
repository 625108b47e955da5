// Test API: makes one host function throw, so that tests can see that the
// modules catch at every border. Off unless a test arms it.
#pragma once

#include <atomic>
#include <string>

namespace simhost {

// Set while an injection is armed; read by every host call, hence inline.
extern std::atomic<bool> g_throwInjectionArmed;
void FireInjectedThrow(const char* function);

// The next call of the host function named `function` ("oapiGetSimMJD",
// "SetThrusterGroupLevel", "MFD::InvalidateDisplay", ...), by any thread,
// throws std::bad_alloc, as an allocation failure inside the host would.
void ThrowOnNextCall(const std::string& function);
// Disarms a pending injection.
void ClearThrowInjection();
// True while an injection is armed and has not fired.
inline bool ThrowInjectionArmed() { return g_throwInjectionArmed.load(); }

// Called first by every host function that a module can reach: throws
// std::bad_alloc when the injection is armed for `function`. Unarmed it
// costs one relaxed load.
inline void InjectedThrowPoint(const char* function) {
  if (g_throwInjectionArmed.load(std::memory_order_relaxed)) FireInjectedThrow(function);
}

}  // namespace simhost
