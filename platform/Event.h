// A wake-up that one thread signals and another waits for: an auto-reset
// event object on Windows, a condition variable here. A signal that finds
// no waiter is kept until the next wait consumes it; several signals before
// a wait are one. Waiters check their own condition again after waking.
#pragma once

#include "platform/WinTypes.h"

namespace platform {

class Event {
 public:
  Event();
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Wakes the waiter, or the next one to wait.
  void Signal();
  // Waits until signalled, at most the given time (INFINITE, 0xFFFFFFFF,
  // for no limit); true when woken by a signal, which it consumes.
  bool Wait(DWORD milliseconds);

 private:
  void* state_;  // the system's object
};

}  // namespace platform
