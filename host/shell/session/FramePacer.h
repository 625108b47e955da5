// The real-time frame clock of simhost: when each frame starts, and the
// wait for it.
//
//   FramePacer pacer(frame);       // the first frame starts now
//   while (running) {
//     pacer.WaitForFrame();        // sleeps, then spins the last stretch
//     StepOnce();
//     pacer.NextFrame();
//   }
//
// Frame starts are absolute: each is the one before plus the frame length,
// however late the thread woke for it, so that lateness never adds up.
// The system wakes a sleeper late (tens of microseconds on a quiet machine,
// most of a millisecond on a loaded one), so the wait sleeps only to
// SpinStart() and spins the rest: at most kSpinStretch, or a quarter of a
// short frame, of every frame's wait.
#pragma once

#include <chrono>

namespace simhost {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // The most of a frame's wait that is spun rather than slept.
  static constexpr Clock::duration kSpinStretch = std::chrono::milliseconds(1);
  // A loop this many frames behind (after a long command or a stall) starts
  // its frames anew from now rather than racing through the missed ones.
  static constexpr int kMaxFramesBehind = 10;

  // Frames of frameLength (> 0), the first starting now.
  explicit FramePacer(Clock::duration frameLength);

  // When the coming frame starts.
  Clock::time_point FrameStart() const { return start_; }
  // When the wait for the coming frame stops sleeping and starts to spin.
  Clock::time_point SpinStart() const { return start_ - spin_; }
  Clock::duration FrameLength() const { return frame_; }

  // Returns at the coming frame's start: sleeps to SpinStart() unless that
  // has passed, then spins. At once when the start has passed.
  void WaitForFrame() const;
  // The coming frame has been run: the next one starts a frame later, or
  // now when the loop has fallen more than kMaxFramesBehind frames behind.
  void NextFrame();
  // The coming frame starts no earlier than t (a command ran till t).
  void NotBefore(Clock::time_point t);

 private:
  Clock::duration frame_;
  Clock::duration spin_;
  Clock::time_point start_;
};

}  // namespace simhost
