// The worker's wake-up: a signal is kept for the next wait, signals before
// a wait are one, and a waiting thread is woken.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Event.h"
#include "platform/Thread.h"

namespace {

TEST(Event, KeepsOneSignalForTheNextWait) {
  platform::Event event;
  EXPECT_FALSE(event.Wait(0));
  event.Signal();
  event.Signal();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(1));
}

TEST(Event, WakesAThreadThatWaits) {
  platform::Event event;
  std::atomic<bool> woken{false};
  std::thread waiter([&] { woken = event.Wait(INFINITE); });
  event.Signal();
  waiter.join();
  EXPECT_TRUE(woken.load());
}

}  // namespace
