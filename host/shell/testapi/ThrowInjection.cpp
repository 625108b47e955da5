/*
 * Holds one armed function name, so that the next FireInjectedThrow with that name throws
 * std::bad_alloc once; arming again replaces the name.
 */
#include "host/shell/testapi/ThrowInjection.h"

#include <atomic>
#include <mutex>
#include <new>

namespace simhost {

std::atomic<bool> g_throwInjectionArmed{false};

namespace {

std::mutex g_mutex;
std::string g_function;

}  // namespace

void ThrowOnNextCall(const std::string& function) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_function = function;
  g_throwInjectionArmed.store(true);
}

void ClearThrowInjection() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_throwInjectionArmed.store(false);
  g_function.clear();
}

void FireInjectedThrow(const char* function) {
  if (function == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_throwInjectionArmed.load() || g_function != function) return;
    // Disarmed under the lock that matched the name, so of two threads arriving together only one
    // throws.
    g_throwInjectionArmed.store(false);
  }
  throw std::bad_alloc();
}

}  // namespace simhost
