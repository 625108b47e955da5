// Cost of the autopilot's pre-step: a current maneuver with both switches
// on (burn frame, error angles, six thruster commands, main engine, time
// acceleration), against the baseline of a pre-step with no vessel bound.
// Read ns per iteration of the two side by side; the world does not step,
// so the vessel's state is the same in every iteration.
#include <benchmark/benchmark.h>

#include "testkit/ProbeWorld.h"

namespace {

using autopilot_test::ProbeWorld;

constexpr double kFrame = 1.0 / 60.0;

// The probe world with both switches on, the vessel turning and 90 degrees
// off prograde, and a plan whose window is open, so that the engine is
// commanded too.
struct Setup : ProbeWorld {
  Setup() {
    world_.SetFrameLength(kFrame);
    world_.SetRotation(ship_, {0, 0, 1, 0, 1, 0, -1, 0, 0}, {0.001, 0.002, 0.0005});
    core_.autopilot.autoBurn = true;
    core_.autopilot.autoAttitude = true;
    const double start = kStartMjd - 10.0 / 86400.0;
    auto lock = core_.store.Lock();
    core_.store.ReplacePlan({{start, start + 60.0 / 86400.0, earth_, {0, 1, 0}, 10.0}});
  }
};

void BM_PreStepFlyingManeuver(benchmark::State& state) {
  Setup s;
  // The world does not step, but the clock of the pre-steps runs on: each
  // follows the last, as in flight.
  double simt = 0.0;
  for (auto _ : state) {
    simt += kFrame;
    s.core_.OnPreStep(simt, kFrame, ProbeWorld::kStartMjd);
    s.world_.ClearRecords();  // keeps the host's command log from growing
    benchmark::DoNotOptimize(s.core_.autopilot.errorAngle);
  }
}
BENCHMARK(BM_PreStepFlyingManeuver);

// The same pre-step with the host's call records off, as the simhost
// executable runs it: nothing to clear.
void BM_PreStepFlyingManeuverRecordsOff(benchmark::State& state) {
  Setup s;
  s.world_.SetRecording(false);
  double simt = 0.0;
  for (auto _ : state) {
    simt += kFrame;
    s.core_.OnPreStep(simt, kFrame, ProbeWorld::kStartMjd);
    benchmark::DoNotOptimize(s.core_.autopilot.errorAngle);
  }
}
BENCHMARK(BM_PreStepFlyingManeuverRecordsOff);

void BM_PreStepNoVesselBound(benchmark::State& state) {
  Setup s;
  s.core_.UnbindVessel();
  for (auto _ : state) {
    s.core_.OnPreStep(0.0, kFrame, ProbeWorld::kStartMjd);
    benchmark::DoNotOptimize(s.core_.autopilot.errorAngle);
  }
}
BENCHMARK(BM_PreStepNoVesselBound);

}  // namespace

BENCHMARK_MAIN();
