/*
 * Keeps one absolute start time that the wait only reads and the two other calls move forward.
 */
#include "host/shell/session/FramePacer.h"

#include <algorithm>
#include <thread>

#include "platform/Thread.h"

namespace simhost {

FramePacer::FramePacer(Clock::duration frameLength)
    : frame_(frameLength), spin_(std::min(kSpinStretch, frameLength / 4)), start_(Clock::now()) {}

void FramePacer::WaitForFrame() const {
  if (Clock::now() < SpinStart()) std::this_thread::sleep_until(SpinStart());
  while (Clock::now() < start_) platform::CpuRelax();
}

void FramePacer::NextFrame() {
  start_ += frame_;
  const auto now = Clock::now();
  // With 20 ms frames, a loop 201 ms late starts anew from now, while one 200 ms late still
  // catches up.
  if (now - start_ > kMaxFramesBehind * frame_) start_ = now;
}

void FramePacer::NotBefore(Clock::time_point t) { start_ = std::max(start_, t); }

}  // namespace simhost
