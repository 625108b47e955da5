// Steps of the default scenario through the host (callbacks, records, MFD
// bookkeeping) beside the bare world step they wrap, in the same run.
//   simhost_bench --benchmark_counters_tabular=true
// items_per_second is steps per second; 216,000 steps are one simulated
// hour at 1/60 s frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/api/HostApi.h"
#include "host/shell/api/HostState.h"
#include "host/shell/session/ScenarioFile.h"
#include "host/shell/session/ScenarioWorld.h"
#include "host/shell/testapi/TestWorld.h"

namespace {

const std::string kData = SIMHOST_DATA_DIR;

// The default scenario's world, with no module loaded.
std::unique_ptr<simhost::TestWorld> DefaultWorld() {
  auto world = std::make_unique<simhost::TestWorld>(kData + "/Config/Sol.sys");
  world->SetClassDirectory(kData + "/Config/Vessels");
  auto scenario = simhost::ReadScenarioFile(kData + "/Scenarios/default.scn", {});
  if (scenario) simhost::BuildScenarioWorld(world->State(), *scenario, "default.scn");
  world->SetRecording(false);
  return world;
}

// A module that reads and commands its vessel every step, as an autopilot does.
class BusyModule : public oapi::Module {
 public:
  BusyModule() : oapi::Module(nullptr) {}
  void clbkPreStep(double, double, double) override {
    VESSEL* v = oapiGetFocusInterface();
    MATRIX3 r;
    VECTOR3 w;
    v->GetRotationMatrix(r);
    v->GetAngularVel(w);
    v->SetThrusterGroupLevel(THGROUP_ATT_PITCHUP, 0.0);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(w);
  }
};

void BM_WorldStepOnly(benchmark::State& state) {
  auto world = DefaultWorld();
  simhost::HostState& h = world->State();
  for (auto _ : state) h.world.Step(h.frameLength);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorldStepOnly);

void BM_HostStepNoModule(benchmark::State& state) {
  auto world = DefaultWorld();
  world->StartSimulation();
  for (auto _ : state) world->Step(1);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostStepNoModule);

void BM_HostStepBusyModule(benchmark::State& state) {
  auto world = DefaultWorld();
  world->SetRecording(state.range(0) != 0);
  BusyModule module;
  oapiRegisterModule(&module);
  world->StartSimulation();
  for (auto _ : state) {
    world->Step(1);
    if (state.range(0) != 0 && world->HostCalls().size() > 1000000) {
      state.PauseTiming();
      world->ClearRecords();
      state.ResumeTiming();
    }
  }
  world->EndSimulation();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HostStepBusyModule)->Arg(0)->Arg(1)->ArgName("recording");

}  // namespace

BENCHMARK_MAIN();
