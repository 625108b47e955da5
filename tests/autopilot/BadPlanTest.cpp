// Plans that the pre-step must not act on beyond what the rules ask:
// maneuvers long over, out of time order, or without a direction. Both
// switches are on throughout; nothing reaching a thruster is a NaN.
#include <limits>

#include "tests/autopilot/AutopilotFixture.h"

namespace autopilot_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFrame = 1.0 / 60.0;

class BadPlanTest : public AutopilotFixture {
 protected:
  void Fly(const std::list<ManeuverData>& plan, double seconds) {
    world_.SetFrameLength(kFrame);
    {
      auto lock = core_.LockStore();
      core_.ReplacePlan(plan);
    }
    core_.autoBurn = true;
    core_.autoAttitude = true;
    world_.ClearRecords();
    const double until = world_.Mjd() + seconds / kSecondsPerDay;
    while (world_.Mjd() < until) {
      const double mjd = world_.Mjd();
      const double dt = kFrame * world_.TimeAcceleration();
      core_.OnPreStep(world_.SimTime() + dt, dt, mjd);
      if (world_.GroupLevel(ship_, THGROUP_MAIN) > 0.0) engineOnAt_.push_back(mjd);
      world_.Step(1);
    }
  }

  // Largest level any attitude group was commanded to.
  double MaxAttitudeLevel() const {
    double most = 0.0;
    for (const Command& c : Commands()) {
      if (c.group != THGROUP_MAIN) most = std::max(most, c.level);
    }
    return most;
  }

  std::vector<double> engineOnAt_;  // pre-step MJDs after which the engine ran
};

TEST_F(BadPlanTest, ManeuversLongOverAreNeverFlown) {
  Fly({Maneuver({0, 1, 0}, -86400.0 * 30, 60), Maneuver({1, 0, 0}, -3600, 600)}, 20);
  EXPECT_TRUE(engineOnAt_.empty());
  EXPECT_EQ(MaxAttitudeLevel(), 0.0);
  EXPECT_TRUE(world_.TimeAccChanges().empty());
  ExpectSaneLevels();
}

TEST_F(BadPlanTest, OutOfOrderPlanIsFlownInPlanOrder) {
  // B (10 s to 15 s) is listed before A (2 s to 5 s): A never fires.
  const ManeuverData b = Maneuver({0, 1, 0}, 10, 5);
  const ManeuverData a = Maneuver({0, 1, 0}, 2, 3);
  Fly({b, a}, 20);
  ASSERT_FALSE(engineOnAt_.empty());
  for (double mjd : engineOnAt_) {
    EXPECT_GE(mjd, b.mjdStart);
    EXPECT_LE(mjd, b.mjdEnd);
  }
  ExpectSaneLevels();
}

// A direction that points nowhere is neither turned to nor burnt: the
// engine would push the vessel whichever way it happens to point. One log
// line per maneuver says why.
TEST_F(BadPlanTest, DirectionsThatPointNowhereAreNotFlown) {
  const ManeuverData nan = Maneuver({kNaN, kNaN, kNaN}, 1, 3);
  const ManeuverData zero = Maneuver({0, 0, 0}, 6, 3);
  const ManeuverData halfNaN = Maneuver({0, 1, kNaN}, 11, 3);
  Fly({nan, zero, halfNaN}, 16);
  EXPECT_EQ(MaxAttitudeLevel(), 0.0);
  EXPECT_TRUE(engineOnAt_.empty());
  for (double angle : core_.errorAngle) EXPECT_TRUE(std::isfinite(angle));
  const std::string why =
      "Burnwise Error: main engine kept off: the maneuver's thrustDir has no direction";
  EXPECT_EQ(world_.LogLines(), (std::vector<std::string>{why, why, why}));
  ExpectSaneLevels();
}

TEST_F(BadPlanTest, WindowsThatAreNotNumbersAreNotFlown) {
  ManeuverData noStart = Maneuver({0, 1, 0}, 1, 5);
  noStart.mjdStart = kNaN;
  ManeuverData noEnd = Maneuver({0, 1, 0}, 1, 5);
  noEnd.mjdEnd = kNaN;
  Fly({noStart, noEnd}, 10);
  EXPECT_TRUE(engineOnAt_.empty());
  ExpectSaneLevels();
}

TEST_F(BadPlanTest, ManeuverWithoutReferenceBodyIsNotFlown) {
  ManeuverData m = Maneuver({0, 1, 0}, 1, 5);
  m.refBody = nullptr;
  world_.SetTimeAcceleration(100.0);
  Fly({m}, 10);
  EXPECT_TRUE(engineOnAt_.empty());
  EXPECT_EQ(MaxAttitudeLevel(), 0.0);
  EXPECT_TRUE(world_.TimeAccChanges().empty());
  for (const auto& call : world_.HostCalls()) {
    EXPECT_NE(call.function, "GetRelativePos");
    EXPECT_NE(call.function, "GetRelativeVel");
  }
}

}  // namespace
}  // namespace autopilot_test
