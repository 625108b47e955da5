#include "platform/Event.h"

#if !defined(_WIN32)

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr DWORD kForever = 0xFFFFFFFF;

struct EventState {
  std::mutex mutex;
  std::condition_variable woken;
  bool signalled = false;
};

EventState& State(void* state) { return *static_cast<EventState*>(state); }

}  // namespace

namespace platform {

Event::Event() : state_(new EventState) {}

Event::~Event() { delete static_cast<EventState*>(state_); }

void Event::Signal() {
  EventState& s = State(state_);
  // Notified under the lock: the waiter may free the event once it has seen
  // the signal, and this must be done with it by then.
  std::lock_guard<std::mutex> lock(s.mutex);
  s.signalled = true;
  s.woken.notify_one();
}

bool Event::Wait(DWORD milliseconds) {
  EventState& s = State(state_);
  std::unique_lock<std::mutex> lock(s.mutex);
  const auto signalled = [&s] { return s.signalled; };
  if (milliseconds == kForever) {
    s.woken.wait(lock, signalled);
  } else if (!s.woken.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
    return false;
  }
  s.signalled = false;
  return true;
}

}  // namespace platform

#endif
