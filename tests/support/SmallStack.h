// Runs code on a thread with a small stack, so that a recursion deeper than
// it should be crashes in a test rather than on a pilot's machine.
//
//   burnwise::test::RunOnSmallStack([&] { ParsePlan(text, plan, error); });
//
// The call waits for the thread; an exception thrown by the code is thrown
// again in the caller. False when no thread could be started.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>

#include "platform/Thread.h"

namespace burnwise::test {

// Smaller than any thread the host or the module starts.
constexpr std::size_t kSmallStackBytes = 256 * 1024;

inline bool RunOnSmallStack(const std::function<void()>& code,
                            std::size_t stackBytes = kSmallStackBytes) {
  struct Job {
    const std::function<void()>* code;
    std::exception_ptr failure;
  } job{&code, nullptr};
  const LPTHREAD_START_ROUTINE entry = [](LPVOID arg) -> DWORD {
    auto* j = static_cast<Job*>(arg);
    try {
      (*j->code)();
    } catch (...) {
      j->failure = std::current_exception();
    }
    return 0;
  };
  HANDLE thread = platform::CreateThread(nullptr, stackBytes, entry, &job, 0, nullptr);
  if (thread == nullptr) return false;
  platform::WaitForSingleObject(thread, INFINITE);
  platform::CloseHandle(thread);
  if (job.failure) std::rethrow_exception(job.failure);
  return true;
}

}  // namespace burnwise::test
