// The point in every host function that a module can reach where a throw
// armed by the test API (host/shell/api/ThrowPoint.h) fires, so
// that tests can see the modules catch at every border.
#pragma once

#include <atomic>

namespace simhost {

// Set while an injection is armed; read by every host call, hence inline.
extern std::atomic<bool> g_throwInjectionArmed;
void FireInjectedThrow(const char* function);

// True while an injection is armed and has not fired.
inline bool ThrowInjectionArmed() { return g_throwInjectionArmed.load(); }

// Called first by every host function that a module can reach: throws
// std::bad_alloc when the injection is armed for `function`. Unarmed it
// costs one relaxed load.
inline void InjectedThrowPoint(const char* function) {
  if (g_throwInjectionArmed.load(std::memory_order_relaxed)) FireInjectedThrow(function);
}

}  // namespace simhost
