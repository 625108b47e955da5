// Windows side of the wake-up: an auto-reset event object.
#include "platform/Event.h"

namespace platform {

Event::Event() : state_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

Event::~Event() {
  if (state_ != nullptr) ::CloseHandle(state_);
}

void Event::Signal() {
  if (state_ != nullptr) ::SetEvent(state_);
}

bool Event::Wait(DWORD milliseconds) {
  return state_ != nullptr && ::WaitForSingleObject(state_, milliseconds) == WAIT_OBJECT_0;
}

}  // namespace platform
