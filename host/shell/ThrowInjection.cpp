#include "host/shell/ThrowInjection.h"

#include <atomic>
#include <mutex>
#include <new>

namespace simhost {
namespace {

// The flag keeps the cost of every host call to one relaxed load while no
// test has armed anything.
std::atomic<bool> g_armed{false};
std::mutex g_mutex;
std::string g_function;

}  // namespace

void ThrowOnNextCall(const std::string& function) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_function = function;
  g_armed.store(true);
}

void ClearThrowInjection() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_armed.store(false);
  g_function.clear();
}

bool ThrowInjectionArmed() { return g_armed.load(); }

void InjectedThrowPoint(const char* function) {
  if (!g_armed.load(std::memory_order_relaxed) || function == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_armed.load() || g_function != function) return;
    g_armed.store(false);
  }
  throw std::bad_alloc();
}

}  // namespace simhost
