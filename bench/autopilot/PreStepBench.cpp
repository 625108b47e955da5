// Cost of the autopilot's pre-step: a current maneuver with both switches
// on (burn frame, error angles, six thruster commands, main engine, time
// acceleration), against the baseline of a pre-step with no vessel bound.
// Read ns per iteration of the two side by side; the world does not step,
// so the vessel's state is the same in every iteration.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/BurnwiseCore.h"
#include "host/shell/TestWorld.h"

namespace {

constexpr double kMjd = 60000.0;
constexpr double kFrame = 1.0 / 60.0;

struct Setup {
  simhost::TestWorld world;
  BurnwiseCore core{nullptr};
  OBJHANDLE earth = nullptr;
  OBJHANDLE ship = nullptr;

  Setup() {
    simhost::BodySpec body;
    body.name = "Earth";
    body.mass = 5.972e24;
    body.radius = 6.371e6;
    earth = world.AddBody(body);
    simhost::VesselSpec v;
    v.name = "Probe";
    v.emptyMass = 1000.0;
    v.propellant = 500.0;
    v.pmi = VECTOR3{2, 2, 1};
    std::vector<simhost::ThrusterSpec> t{{{0, 0, -2}, {0, 0, 1}, 2000.0, 3000.0, {0}}};
    for (int g = 3; g <= 8; ++g) t.push_back({{0, 0, 2}, {1, 0, 0}, 20.0, 3000.0, {g}});
    v.thrusters = t;
    v.refBody = "Earth";
    v.relPos = {6.771e6, 0, 0};
    v.relVel = {0, 0, 7672.0};
    v.rotation = {0, 0, 1, 0, 1, 0, -1, 0, 0};  // nose outward, 90 degrees off prograde
    v.angularVel = {0.001, 0.002, 0.0005};
    ship = world.AddVessel(v);
    world.SetMjd(kMjd);
    world.SetFrameLength(kFrame);

    core.autoBurn = true;
    core.autoAttitude = true;
    core.bankControl = true;
    core.currentManeuver = nullptr;
    for (int axis = 0; axis < 3; ++axis) {
      core.errorAngle[axis] = 0.0;
      core.effectiveness[axis] = 1.0;
      core.thrustLevel[axis] = 0.0;
    }
    core.lastAngularVel = {0, 0, 0};
  }

  void Plan(double startSeconds) {
    const double start = kMjd + startSeconds / 86400.0;
    auto lock = core.LockStore();
    core.ReplacePlan({{start, start + 60.0 / 86400.0, earth, {0, 1, 0}, 10.0}});
  }
};

void BM_PreStepFlyingManeuver(benchmark::State& state) {
  Setup s;
  s.core.BindVessel(s.world.Interface(s.ship));
  s.Plan(-10.0);  // window open: the engine is commanded too
  for (auto _ : state) {
    s.core.OnPreStep(0.0, kFrame, kMjd);
    s.world.ClearRecords();  // keep the host's command log from growing
    benchmark::DoNotOptimize(s.core.errorAngle);
  }
}
BENCHMARK(BM_PreStepFlyingManeuver);

void BM_PreStepNoVesselBound(benchmark::State& state) {
  Setup s;
  s.Plan(-10.0);
  for (auto _ : state) {
    s.core.OnPreStep(0.0, kFrame, kMjd);
    benchmark::DoNotOptimize(s.core.errorAngle);
  }
}
BENCHMARK(BM_PreStepNoVesselBound);

}  // namespace

BENCHMARK_MAIN();
