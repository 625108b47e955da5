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

struct SmallStackJob {
  const std::function<void()>* code;
  std::exception_ptr failure;
};

#if defined(_WIN32)
inline DWORD WINAPI SmallStackEntry(LPVOID arg) {
#else
inline DWORD SmallStackEntry(LPVOID arg) {
#endif
  auto* job = static_cast<SmallStackJob*>(arg);
  try {
    (*job->code)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return 0;
}

inline bool RunOnSmallStack(const std::function<void()>& code,
                            std::size_t stackBytes = kSmallStackBytes) {
  SmallStackJob job{&code, nullptr};
  HANDLE thread = platform::CreateThread(nullptr, stackBytes, SmallStackEntry, &job, 0, nullptr);
  if (thread == nullptr) return false;
  platform::WaitForSingleObject(thread, INFINITE);
  platform::CloseHandle(thread);
  if (job.failure) std::rethrow_exception(job.failure);
  return true;
}

}  // namespace burnwise::test
