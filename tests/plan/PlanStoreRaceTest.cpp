// The link worker replaces the plan and the targets while the simulation
// thread selects and reads them: a reader sees one whole generation or the
// next, never a mixture. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/BurnwiseCore.h"

namespace {

constexpr int kGenerations = 10000;

// Plans of varying length; each record carries its generation in deltaV
// and its index and the plan's length in thrustDir.
int LengthOf(int generation) { return 1 + generation % 9; }

std::list<ManeuverData> PlanOf(int generation) {
  std::list<ManeuverData> plan;
  const int n = LengthOf(generation);
  for (int i = 0; i < n; ++i) {
    plan.push_back({0.0, 100.0 + i, nullptr, {double(i), double(n), 0.0}, double(generation)});
  }
  return plan;
}

std::string TargetName(int generation, int index) {
  return std::to_string(generation) + "/" + std::to_string(index);
}

void InstallTargets(BurnwiseCore& core, int generation) {
  const auto lock = core.store.Lock();
  core.store.ClearTargets();
  for (int i = 0; i < LengthOf(generation); ++i) core.store.AppendTarget(TargetName(generation, i));
}

// The generation of a plan that is whole, or -1.
int PlanGeneration(const BurnwiseCore& core) {
  if (core.store.plan.empty()) return -1;
  const int g = int(core.store.plan.front().deltaV);
  if (int(core.store.plan.size()) != LengthOf(g)) return -1;
  int i = 0;
  for (const auto& r : core.store.plan) {
    if (r.deltaV != g || r.thrustDir.x != i || r.thrustDir.y != LengthOf(g)) return -1;
    ++i;
  }
  return g;
}

int TargetsGeneration(const BurnwiseCore& core) {
  if (core.store.targets.empty()) return -1;
  const std::string& first = core.store.targets.front();
  const int g = std::stoi(first.substr(0, first.find('/')));
  if (int(core.store.targets.size()) != LengthOf(g)) return -1;
  int i = 0;
  for (const auto& name : core.store.targets) {
    if (name != TargetName(g, i++)) return -1;
  }
  return g;
}

TEST(PlanStoreRaceTest, ReadersSeeWholePlansWhileTheLinkReplacesThem) {
  BurnwiseCore core(nullptr);
  {
    const auto lock = core.store.Lock();
    core.store.ReplacePlan(PlanOf(0));
  }
  InstallTargets(core, 0);

  std::atomic<bool> done{false};
  std::thread link([&] {
    for (int g = 1; g <= kGenerations; ++g) {
      const auto plan = PlanOf(g);
      {
        const auto lock = core.store.Lock();
        core.store.ReplacePlan(plan);
      }
      InstallTargets(core, g);
    }
    done.store(true);
  });

  int lastPlan = 0, lastTargets = 0, reads = 0, bad = 0;
  double mjd = 99.5;
  while (!done.load() || reads == 0) {
    // Between two uses the simulation thread lets go, as between two steps.
    std::this_thread::yield();
    const auto lock = core.store.Lock();
    const ManeuverData* current = core.store.SelectCurrentManeuver(mjd);
    const int g = PlanGeneration(core);
    const int t = TargetsGeneration(core);
    // Old or new, and never back to an older one.
    if (g < lastPlan || t < lastTargets) ++bad;
    if (current == nullptr) {
      // None only once every record of the plan has ended.
      if (g < 0 || 100.0 + LengthOf(g) - 1 >= mjd) ++bad;
    } else if (current->deltaV != g || current->mjdEnd < mjd) {
      ++bad;
    }
    lastPlan = g;
    lastTargets = t;
    mjd = mjd > 100.0 ? 99.5 : mjd + 0.25;  // past the first record's end now and then
    ++reads;
  }
  link.join();

  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  RecordProperty("reads", reads);
  const auto lock = core.store.Lock();
  EXPECT_EQ(PlanGeneration(core), kGenerations);
  EXPECT_EQ(TargetsGeneration(core), kGenerations);
}

}  // namespace
