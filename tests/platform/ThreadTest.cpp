// Threads through the platform layer: the entry runs on its own thread
// with its argument, and waiting for it returns once it has ended.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/Thread.h"

namespace {

struct Work {
  std::atomic<int> runs{0};
  int argument = 0;
};

DWORD WINAPI Entry(LPVOID parameter) {
  auto* work = static_cast<Work*>(parameter);
  work->argument = 42;
  work->runs.fetch_add(1);
  return 0;
}

TEST(ThreadTest, EntryRunsOnceWithItsArgumentBeforeTheWaitReturns) {
  Work work;
  HANDLE thread = platform::CreateThread(nullptr, 0, Entry, &work, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(platform::WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(work.runs.load(), 1);
  EXPECT_EQ(work.argument, 42);
  EXPECT_TRUE(platform::CloseHandle(thread));
}

}  // namespace
