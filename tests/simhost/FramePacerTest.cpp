// simhost's frame clock: frame starts a whole number of frames apart
// whenever the loop wakes, a wait that never ends before its frame's
// start, the spun stretch bounded, and a fresh start after a stall.
#include <gtest/gtest.h>

#include <chrono>

#include "host/shell/session/FramePacer.h"

namespace {

using simhost::FramePacer;
using Clock = FramePacer::Clock;
using namespace std::chrono_literals;

// Polls the clock until t has passed (no sleep: the pacer's own wait is
// what is tested).
void SpinPast(Clock::time_point t) {
  while (Clock::now() <= t) {
  }
}

TEST(FramePacer, FrameStartsAreWholeFramesApartWheneverTheLoopMovesOn) {
  // Long frames: the loop is never behind, whatever this machine's load.
  const Clock::duration frame = 1s;
  FramePacer pacer(frame);
  const auto first = pacer.FrameStart();
  pacer.WaitForFrame();  // the first frame starts at once
  for (int i = 1; i <= 20; ++i) {
    // Moving on early or late in the frame changes no start.
    if (i % 3 == 0) SpinPast(Clock::now() + 200us);
    pacer.NextFrame();
    EXPECT_EQ(pacer.FrameStart(), first + i * frame) << "frame " << i;
  }
}

TEST(FramePacer, WaitNeverEndsBeforeTheFrameStarts) {
  const auto frame =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 1000.0));
  FramePacer pacer(frame);
  for (int i = 0; i < 20; ++i) {
    pacer.WaitForFrame();
    EXPECT_GE(Clock::now(), pacer.FrameStart()) << "frame " << i;
    pacer.NextFrame();
  }
}

TEST(FramePacer, SpinsAtMostAMillisecondOrAQuarterOfAShortFrame) {
  const FramePacer sixty(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0)));
  EXPECT_EQ(sixty.FrameStart() - sixty.SpinStart(), FramePacer::kSpinStretch);
  EXPECT_EQ(FramePacer::kSpinStretch, Clock::duration(1ms));
  const FramePacer fast(Clock::duration(2ms));
  EXPECT_EQ(fast.FrameStart() - fast.SpinStart(), Clock::duration(500us));
}

TEST(FramePacer, ALoopFarBehindStartsAfreshInsteadOfRacing) {
  const Clock::duration frame = 1us;
  FramePacer pacer(frame);
  const auto stalledTill = pacer.FrameStart() + 100 * frame;
  SpinPast(stalledTill);
  pacer.NextFrame();
  EXPECT_GE(pacer.FrameStart(), stalledTill);
}

TEST(FramePacer, ACommandDelaysTheNextFrameButNeverBringsItEarlier) {
  FramePacer pacer(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0)));
  const auto start = pacer.FrameStart();
  pacer.NotBefore(start - 1s);
  EXPECT_EQ(pacer.FrameStart(), start);
  pacer.NotBefore(start + 5ms);
  EXPECT_EQ(pacer.FrameStart(), start + 5ms);
}

}  // namespace
