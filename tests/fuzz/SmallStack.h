// Runs code on a thread with a small stack, so that a recursion deeper
// than the module allows crashes in the fuzzer rather than on a pilot's
// machine. The call waits for the thread; false when none could start.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/Thread.h"

namespace burnwise::fuzz {

// Smaller than any thread the host or the module starts.
constexpr std::size_t kSmallStackBytes = 256 * 1024;

inline bool RunOnSmallStack(const std::function<void()>& code) {
  const LPTHREAD_START_ROUTINE entry = [](LPVOID arg) -> DWORD {
    (*static_cast<const std::function<void()>*>(arg))();
    return 0;
  };
  HANDLE thread = platform::CreateThread(nullptr, kSmallStackBytes, entry,
                                         const_cast<std::function<void()>*>(&code), 0, nullptr);
  if (thread == nullptr) return false;
  platform::WaitForSingleObject(thread, INFINITE);
  platform::CloseHandle(thread);
  return true;
}

}  // namespace burnwise::fuzz
