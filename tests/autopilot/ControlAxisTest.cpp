// The bang-bang law with braking of one axis pair, checked through the
// thruster commands the host recorded. Yaw's groups: 5 makes the error
// grow, 6 makes it shrink.
#include <limits>

#include "tests/autopilot/AutopilotFixture.h"

namespace autopilot_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct AxisCase {
  const char* name;
  double k, rate, angle, dt, timeAcc;
  std::vector<Command> expected;  // in the order commanded
};

void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }

class ControlAxisTest : public AutopilotFixture, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(ControlAxisTest, CommandsThePairInOrder) {
  const AxisCase& c = GetParam();
  AxisControl axis{THGROUP_ATT_YAWLEFT, THGROUP_ATT_YAWRIGHT, c.k, c.rate, c.angle};
  axis.level = 0.77;  // whatever the previous step left
  core_.autopilot.ControlAxis(axis, c.dt, c.timeAcc);
  const std::vector<Command> got = Commands();
  ASSERT_EQ(got.size(), c.expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].group, c.expected[i].group) << "command " << i;
    EXPECT_NEAR(got[i].level, c.expected[i].level, 1e-12) << "command " << i;
  }
  // The member holds the level of the firing group (0 when nothing fires).
  EXPECT_NEAR(axis.level, got.back().level, 1e-12);
  ExpectSaneLevels();
}

INSTANTIATE_TEST_SUITE_P(
    Law, ControlAxisTest,
    ::testing::Values(
        // Accelerating towards zero error: e = 0.05, L = min(0.05/0.5, 1/0.25) = 0.1.
        AxisCase{"AcceleratesFromRest", 1, 0, 0.5, 0.1, 1, {{5, 0}, {6, 0.1}}},
        AxisCase{"AcceleratesNegativeAngle", 1, 0, -0.5, 0.1, 1, {{6, 0}, {5, 0.1}}},
        // p = 0.01 - 0.025 crosses zero: brake with a = 0.125 (t = 0.4 >= dt).
        AxisCase{"BrakesBeforeCrossing", 1, -0.05, 0.01, 0.1, 1, {{6, 0}, {5, 0.125}}},
        // a = 0.72 > k/2 while p = 0.4 stays positive: brake with a.
        AxisCase{"BrakesOnDeceleration", 1, -1.2, 1.0, 0.1, 1, {{6, 0}, {5, 0.72}}},
        // a = 20, t = 0.01 < dt: the deceleration is |rate|/dt = 2, capped at 1.
        AxisCase{"BrakesWithinOneStep", 1, -0.2, 0.001, 0.1, 1, {{6, 0}, {5, 1.0}}},
        // Level is computed with k: deceleration 0.125 at k = 0.5 is 0.25.
        AxisCase{"BrakeLevelScalesWithK", 0.5, -0.05, 0.01, 0.1, 1, {{6, 0}, {5, 0.25}}},
        // Error growing: L = min(0.01/0.5, 0.4/0.25) = 0.02 on the shrinking group.
        AxisCase{"RunningAway", 1, 0.01, 0.2, 0.1, 1, {{5, 0}, {6, 0.02}}},
        AxisCase{"RunningAwayNegative", 1, -0.01, -0.2, 0.1, 1, {{6, 0}, {5, 0.02}}},
        AxisCase{"RunningAwayAtWarp", 1, 0.01, 0.2, 0.1, 10, {{5, 0}, {6, 0.02}}},
        // Limited by the angle: 2*0.001/0.25 = 0.008 < 0.5/0.5.
        AxisCase{"RunningAwayNearZero", 1, 0.5, 0.001, 0.1, 1, {{5, 0}, {6, 0.008}}},
        // A rate within 0.00001/dt is no running away; the error is inside the deadband.
        AxisCase{"TinyGrowthIsNotRunningAway", 1, 0.00009, 0.00001, 0.1, 1, {{5, 0}, {6, 0}}},
        // Time acceleration 10: the rate limit is 0.005 rad/s.
        AxisCase{"AtWarpTen", 1, 0, 0.5, 0.1, 10, {{5, 0}, {6, 0.01}}},
        AxisCase{"AtWarpTenRateLimitReached", 1, -0.0051, 0.5, 0.1, 10, {{5, 0}, {6, 0}}},
        AxisCase{"AtWarpOneSameRateAccelerates", 1, -0.0051, 0.5, 0.1, 1, {{5, 0}, {6, 0.0898}}},
        // a between kf/4 and kf/2: coast, braking starts later.
        AxisCase{"CoastsBeforeBraking", 0.005, -0.04, 0.5, 0.1, 1, {{5, 0}, {6, 0}}},
        AxisCase{"WithinDeadband", 1, 0, 0.0001, 0.1, 1, {{5, 0}, {6, 0}}},
        AxisCase{"AlignedAndStill", 1, 0, 0, 0.1, 1, {{5, 0}, {6, 0}}},
        // Nothing measured to turn the vessel: running away fires in full.
        AxisCase{"NoEffectivenessRunningAway", 0, 0.01, 0.2, 0.1, 1, {{5, 0}, {6, 1.0}}},
        // Values that are not numbers fire nothing.
        AxisCase{"NaNRate", 1, kNaN, 0.5, 0.1, 1, {{5, 0}, {6, 0}}},
        AxisCase{"NaNAngle", 1, 0, kNaN, 0.1, 1, {{5, 0}, {6, 0}}},
        AxisCase{"NaNEffectiveness", kNaN, 0.01, 0.2, 0.1, 1, {{5, 0}, {6, 0}}},
        AxisCase{"ZeroStep", 1, 0.01, 0.2, 0, 1, {{5, 0}, {6, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace autopilot_test
