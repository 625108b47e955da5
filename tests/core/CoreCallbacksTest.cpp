// The module object's callbacks as the host drives them.
#include <gtest/gtest.h>

#include <limits>

#include "link/LinkServer.h"
#include "tests/core/CoreFixture.h"

namespace core_test {
namespace {

using CoreCallbacksTest = CoreFixture;

// Host calls made for some vessel since the last ClearRecords.
std::vector<simhost::HostCall> VesselCalls(const simhost::TestWorld& world) {
  std::vector<simhost::HostCall> out;
  for (const auto& c : world.HostCalls()) {
    // Calls that carry no vessel are dropped here, so an empty result still allows host calls made
    // for no vessel.
    if (c.vessel != nullptr) out.push_back(c);
  }
  return out;
}

// The body runs twice on the same module object: the first pass leaves every checked switch and
// number changed, and the second finds the start values again only if starting or ending a run
// resets them.
TEST_F(CoreCallbacksTest, EachRunStartsWithItsOwnLinkAndResetSwitches) {
  for (int run = 0; run < 2; ++run) {
    world_.StartSimulation();
    ASSERT_NE(core_.link, nullptr) << "run " << run;
    EXPECT_FALSE(core_.autopilot.autoBurn);
    EXPECT_FALSE(core_.autopilot.autoAttitude);
    EXPECT_TRUE(core_.autopilot.bankControl);
    EXPECT_EQ(core_.store.currentManeuver, nullptr);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(core_.autopilot.errorAngle[axis], 0.0);
      EXPECT_EQ(core_.autopilot.effectiveness[axis], 1.0);
      EXPECT_EQ(core_.autopilot.thrustLevel[axis], 0.0);
    }
    EXPECT_EQ(core_.autopilot.lastAngularVel.x, 0.0);
    // What the pilot and the autopilot leave behind in this run.
    core_.autopilot.autoBurn = true;
    // Each value written from here on differs from the one checked at the top of the loop. A value
    // equal to its start value would let the second pass succeed without a reset.
    core_.autopilot.autoAttitude = true;
    core_.autopilot.bankControl = false;
    core_.autopilot.errorAngle[kPitch] = 0.3;
    core_.autopilot.effectiveness[kYaw] = 4.0;
    core_.autopilot.thrustLevel[kBank] = 0.5;
    core_.autopilot.lastAngularVel = {1, 2, 3};
    world_.EndSimulation();
    EXPECT_EQ(core_.link, nullptr);
  }
}

// Plan, targets and binding are set before the simulation starts, so the start must not wipe them;
// only the end may.
TEST_F(CoreCallbacksTest, StartKeepsAScenarioPlanAndEndClearsEverything) {
  SetPlan({Burn(600, 60)});
  SetTargets({"ISS"});
  core_.BindVessel(world_.Interface(probe_));
  world_.StartSimulation();
  EXPECT_EQ(core_.store.plan.size(), 1u);
  EXPECT_EQ(Targets(), std::vector<std::string>{"ISS"});
  EXPECT_EQ(core_.vesselHandle, probe_);
  // Selection happens in the pre-step. Without these steps the current maneuver would still be
  // null, and the null check after the end would prove nothing.
  world_.Step(3);
  ASSERT_NE(core_.store.currentManeuver, nullptr);

  world_.EndSimulation();
  EXPECT_TRUE(core_.store.plan.empty());
  EXPECT_TRUE(Targets().empty());
  EXPECT_EQ(core_.store.currentManeuver, nullptr);
  EXPECT_EQ(core_.vessel, nullptr);
  EXPECT_EQ(core_.vesselHandle, nullptr);
}

TEST_F(CoreCallbacksTest, DeletingAnotherVesselChangesNothing) {
  world_.StartSimulation();
  core_.BindVessel(world_.Interface(probe_));
  SetPlan({Burn(600, 60)});
  SetTargets({"ISS", "Moon"});
  core_.autopilot.autoBurn = true;
  world_.Step();
  ManeuverData* current = core_.store.currentManeuver;
  ASSERT_NE(current, nullptr);

  world_.DeleteVessel(other_);
  EXPECT_EQ(core_.vesselHandle, probe_);
  EXPECT_EQ(core_.vessel, world_.Interface(probe_));
  EXPECT_EQ(core_.store.plan.size(), 1u);
  // The same address, not just an equal burn: the stored plan was not rebuilt by the deletion.
  EXPECT_EQ(core_.store.currentManeuver, current);
  EXPECT_EQ(Targets(), (std::vector<std::string>{"ISS", "Moon"}));
  EXPECT_TRUE(core_.autopilot.autoBurn);
}

// The current maneuver points into the plan's own list, so it has to go together with the plan or
// it would dangle. Targets, switches and the link do not depend on the vessel and stay.
TEST_F(CoreCallbacksTest, DeletingTheControlledVesselDropsPlanAndBindingButKeepsTargets) {
  world_.StartSimulation();
  core_.BindVessel(world_.Interface(probe_));
  SetPlan({Burn(600, 60), Burn(1200, 60)});
  SetTargets({"ISS"});
  core_.autopilot.autoAttitude = true;
  world_.Step();
  ASSERT_NE(core_.store.currentManeuver, nullptr);
  LinkServer* link = core_.link.get();

  world_.DeleteVessel(probe_);
  EXPECT_EQ(core_.vessel, nullptr);
  EXPECT_EQ(core_.vesselHandle, nullptr);
  EXPECT_TRUE(core_.store.plan.empty());
  EXPECT_EQ(core_.store.currentManeuver, nullptr);
  EXPECT_EQ(Targets(), std::vector<std::string>{"ISS"});
  EXPECT_TRUE(core_.autopilot.autoAttitude);
  EXPECT_EQ(core_.link.get(), link);

  // The run goes on without a controlled vessel.
  world_.ClearRecords();
  world_.Step(3);
  EXPECT_TRUE(VesselCalls(world_).empty());
}

TEST_F(CoreCallbacksTest, DeletingAVesselWithNoneBoundKeepsThePlan) {
  world_.StartSimulation();
  SetPlan({Burn(600, 60)});
  // With nothing bound, the stored handle is null as well, so a bare comparison of handles would
  // take this call for the deletion of the controlled vessel and drop the plan.
  core_.OnVesselDeleted(nullptr);
  world_.DeleteVessel(other_);
  EXPECT_EQ(core_.store.plan.size(), 1u);
}

TEST_F(CoreCallbacksTest, PreStepWithoutAVesselMakesNoCallForAnyVessel) {
  world_.StartSimulation();
  // The first window runs from 10 s before the start date to 50 s after it, so with autoburn on
  // only the missing vessel keeps the engine off.
  SetPlan({Burn(-10, 60), Burn(600, 60)});  // the first burn is under way
  core_.autopilot.autoBurn = true;
  core_.autopilot.autoAttitude = true;
  core_.autopilot.bankControl = false;
  world_.SetTimeAcceleration(1000.0);
  // Cleared after the warp is set, so the records checked below hold only what the steps cause.
  world_.ClearRecords();
  world_.Step(5);
  EXPECT_TRUE(VesselCalls(world_).empty()) << VesselCalls(world_).front().function;
  EXPECT_TRUE(world_.ThrusterCommands().empty());
  EXPECT_TRUE(world_.TimeAccChanges().empty());
  EXPECT_EQ(core_.store.currentManeuver, nullptr);  // nothing was selected either
}

// The pre-step's order with a vessel bound: selection, then the engine for
// the current burn; after the burn's end, the engine is stopped.
TEST_F(CoreCallbacksTest, PreStepFliesTheCurrentBurnAndStopsAfterIt) {
  world_.StartSimulation();
  core_.BindVessel(world_.Interface(probe_));
  world_.SetFrameLength(1.0);
  SetPlan({Burn(-1, 3)});  // window from one second ago to two seconds ahead
  core_.autopilot.autoBurn = true;
  world_.Step();
  EXPECT_EQ(world_.GroupLevel(probe_, THGROUP_MAIN), 1.0);
  // The window has 2 s left at the start; five frames of 1 s in all carry the clock past its end.
  world_.Step(4);
  EXPECT_EQ(core_.store.currentManeuver, nullptr);
  EXPECT_EQ(world_.GroupLevel(probe_, THGROUP_MAIN), 0.0);
  EXPECT_EQ(core_.store.plan.size(), 1u);  // a flown record stays in the plan
}

TEST_F(CoreCallbacksTest, RecordsWithoutAnEndAreSkippedByThePreStep) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  world_.StartSimulation();
  core_.BindVessel(world_.Interface(probe_));
  ManeuverData broken = Burn(-10, 60);
  // Comparisons with NaN are false, so a test for "already over" alone would not rule this record
  // out.
  broken.mjdEnd = kNaN;
  ManeuverData noStart = Burn(-10, 60);
  noStart.mjdStart = kNaN;
  SetPlan({broken, Burn(600, 60), broken});
  core_.autopilot.autoBurn = true;
  world_.Step(2);
  ASSERT_NE(core_.store.currentManeuver, nullptr);
  // The second record: selection passes over the broken one in front instead of stopping there.
  EXPECT_EQ(core_.store.currentManeuver, &*std::next(core_.store.plan.begin()));
  EXPECT_EQ(world_.GroupLevel(probe_, THGROUP_MAIN), 0.0);  // the real burn is ahead

  // With no usable record the selection must fall back to null, not keep its pointer from the
  // replaced plan.
  SetPlan({broken, broken});
  world_.Step(2);
  EXPECT_EQ(core_.store.currentManeuver, nullptr);
  SetPlan({noStart});
  world_.Step(2);
  // A missing start, unlike a missing end, does not keep a record from being selected.
  EXPECT_EQ(core_.store.currentManeuver, &core_.store.plan.front());
}

}  // namespace
}  // namespace core_test
