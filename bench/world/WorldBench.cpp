// Simulation steps per second of the default scenario's world (the default
// system, a Corvette in low Earth orbit with a CargoPod docked), no module;
// baseline: the same vessels about a lone Earth.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "host/world/World.h"

namespace {

using simhost::Body;
using simhost::Vec3;
using simhost::World;

constexpr double kFrame = 1.0 / 60;        // [s]
// 3600 s at 60 frames per second gives 216000, so this has to change together with kFrame.
constexpr long kStepsPerSimHour = 216000;  // one simulated hour of frames

std::unique_ptr<World> MakeWorld(bool fullSystem) {
  auto w = std::make_unique<World>();
  w->SetClassDirectory(WORLD_CONFIG_DIR "/Vessels");
  if (fullSystem) {
    w->LoadSystem(WORLD_CONFIG_DIR "/Sol.sys");
  } else {
    simhost::BodyDef earth;
    earth.name = "Earth";
    earth.mass = 5.9722e24;
    earth.radius = 6.371e6;
    w->AddBody(earth);
  }
  const Body* earth = w->FindBody("Earth");
  auto ship = w->LoadClass("Corvette");
  auto pod = w->LoadClass("CargoPod");
  // LoadSystem's result is not looked at above, so a system that lacks Earth first shows here,
  // before earth and the two classes are dereferenced.
  if (!earth || !ship || !pod) throw std::runtime_error("world data missing");
  simhost::Vessel* s = w->CreateVessel("ship", *ship);
  simhost::Vessel* p = w->CreateVessel("cargo", *pod);
  const double r = earth->Radius() + 400e3;
  // The velocity is perpendicular to the radius and has size sqrt(mu / r), which makes the orbit
  // circular: about the lone Earth r is 6.771e6 m and the speed about 7.67 km/s.
  w->SetState(*s, earth, {r, 0, 0}, {0, 0, std::sqrt(earth->Mu() / r)});
  w->Dock(*s, 0, *p, 0);
  return w;
}

// The world is built once, outside the timed loop, and each iteration steps on from the state the
// last one left.
void Steps(benchmark::State& state, bool fullSystem) {
  auto w = MakeWorld(fullSystem);
  for (auto _ : state) w->Step(kFrame);
  state.SetItemsProcessed(state.iterations());
  benchmark::DoNotOptimize(w->VesselAt(0)->RefPos());
}

void SimulatedHour(benchmark::State& state, bool fullSystem) {
  auto w = MakeWorld(fullSystem);
  for (auto _ : state)
    for (long k = 0; k < kStepsPerSimHour; ++k) w->Step(kFrame);
  // Counts steps rather than hours, so items_per_second compares directly with that of Steps.
  state.SetItemsProcessed(state.iterations() * kStepsPerSimHour);
  benchmark::DoNotOptimize(w->VesselAt(0)->RefPos());
}

void BM_StepDefaultWorld(benchmark::State& s) { Steps(s, true); }
void BM_StepOneBodyWorld(benchmark::State& s) { Steps(s, false); }
void BM_HourDefaultWorld(benchmark::State& s) { SimulatedHour(s, true); }
void BM_HourOneBodyWorld(benchmark::State& s) { SimulatedHour(s, false); }

BENCHMARK(BM_StepOneBodyWorld);
BENCHMARK(BM_StepDefaultWorld);
// Three iterations on one world cover three consecutive simulated hours, 648000 steps.
BENCHMARK(BM_HourOneBodyWorld)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HourDefaultWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
