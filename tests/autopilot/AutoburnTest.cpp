// Time-acceleration limits, the main engine over the burn window, and the
// holds of a step without a current maneuver.
#include <limits>
#include <optional>

#include "tests/autopilot/AutopilotFixture.h"

namespace autopilot_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct WarpCase {
  const char* name;
  double factor;
  double secondsToStart;  // negative: the window is open, |value| s into it
  double burnSeconds;
  std::optional<double> expected;  // the factor set, or none when untouched
};

void PrintTo(const WarpCase& c, std::ostream* os) { *os << c.name; }

class LimitTimeAccelerationTest : public AutopilotFixture,
                                  public ::testing::WithParamInterface<WarpCase> {};

TEST_P(LimitTimeAccelerationTest, LowersOnlyAboveTheLevelsCap) {
  const WarpCase& c = GetParam();
  const ManeuverData m = Maneuver({0, 1, 0}, c.secondsToStart, c.burnSeconds);
  world_.SetTimeAcceleration(c.factor);
  world_.ClearRecords();
  core_.LimitTimeAcceleration(m, CaseMjd(m, c.secondsToStart, c.burnSeconds), c.factor);
  const auto& changes = world_.TimeAccChanges();
  if (!c.expected) {
    EXPECT_TRUE(changes.empty()) << "set to " << changes.front().to;
    EXPECT_DOUBLE_EQ(world_.TimeAcceleration(), c.factor);
  } else {
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0].to, *c.expected);
    EXPECT_DOUBLE_EQ(world_.TimeAcceleration(), *c.expected);
  }
  EXPECT_TRUE(Commands().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LimitTimeAccelerationTest,
    ::testing::Values(WarpCase{"Fifty500sBefore", 50, 500, 60, std::nullopt},
                      WarpCase{"Fifty99sBefore", 50, 99, 60, 10.0},
                      WarpCase{"Ten9sBefore", 10, 9, 60, 1.0},
                      // One call even though three levels are exceeded.
                      WarpCase{"Thousand9sBefore", 1000, 9, 60, 1.0},
                      WarpCase{"Thousand5000sBefore", 1000, 5000, 60, std::nullopt},
                      WarpCase{"TenThousand5000sBefore", 10000, 5000, 60, 1000.0},
                      WarpCase{"FarAheadNoLevel", 100000, 20000, 60, std::nullopt},
                      WarpCase{"InBurn500sToGo", 100, -1500, 2000, std::nullopt},
                      WarpCase{"InBurn99sToGo", 100, -1901, 2000, 10.0},
                      WarpCase{"InBurn9sToGo", 10, -1991, 2000, 1.0},
                      WarpCase{"SlowFactorKept", 0.1, 5, 60, std::nullopt},
                      WarpCase{"AtWindowEnd", 1000, -60, 60, std::nullopt},
                      WarpCase{"AfterWindow", 1000, -100, 60, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutopilotFixture, LimitIgnoresAManeuverWithoutReferenceBody) {
  ManeuverData m = Maneuver({0, 1, 0}, 5);
  m.refBody = nullptr;
  core_.LimitTimeAcceleration(m, kStartMjd, 1000);
  EXPECT_TRUE(world_.TimeAccChanges().empty());
}

struct EngineCase {
  const char* name;
  double secondsToStart;
  double burnSeconds;
  double expectedLevel;
};

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

class ControlMainEngineTest : public AutopilotFixture,
                              public ::testing::WithParamInterface<EngineCase> {};

TEST_P(ControlMainEngineTest, FollowsTheWindow) {
  const EngineCase& c = GetParam();
  const ManeuverData m = Maneuver({0, 1, 0}, c.secondsToStart, c.burnSeconds);
  const double mjd = CaseMjd(m, c.secondsToStart, c.burnSeconds);
  core_.ControlMainEngine(m, mjd);
  EXPECT_EQ(Commands(), (std::vector<Command>{{THGROUP_MAIN, c.expectedLevel}}));
}

INSTANTIATE_TEST_SUITE_P(Window, ControlMainEngineTest,
                         ::testing::Values(EngineCase{"Ahead", 10, 60, 0.0},
                                           EngineCase{"AtStart", 0, 60, 1.0},
                                           EngineCase{"Inside", -30, 60, 1.0},
                                           EngineCase{"AtEnd", -60, 60, 1.0},
                                           EngineCase{"After", -61, 60, 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutopilotFixture, MainEngineOffForWindowsThatAreNotNumbersOrHaveNoBody) {
  ManeuverData noStart = Maneuver({0, 1, 0}, -10);
  noStart.mjdStart = kNaN;
  ManeuverData noEnd = Maneuver({0, 1, 0}, -10);
  noEnd.mjdEnd = kNaN;
  ManeuverData noBody = Maneuver({0, 1, 0}, -10);
  noBody.refBody = nullptr;
  for (const ManeuverData& m : {noStart, noEnd, noBody}) {
    world_.ClearRecords();
    core_.ControlMainEngine(m, kStartMjd);
    EXPECT_EQ(Commands(), (std::vector<Command>{{THGROUP_MAIN, 0.0}}));
  }
}

struct StopCase {
  bool autoBurn, autoAttitude;
  std::vector<Command> expected;
};

TEST_F(AutopilotFixture, StopAutopilotThrustHoldsWhatTheSwitchesGovern) {
  const std::vector<Command> attitude{{7, 0}, {8, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
  std::vector<Command> both{{0, 0}};
  both.insert(both.end(), attitude.begin(), attitude.end());
  const StopCase cases[] = {
      {false, false, {}}, {true, false, {{0, 0}}}, {false, true, attitude}, {true, true, both}};
  for (const StopCase& c : cases) {
    core_.autoBurn = c.autoBurn;
    core_.autoAttitude = c.autoAttitude;
    core_.thrustLevel[kPitch] = 0.4;
    world_.ClearRecords();
    core_.StopAutopilotThrust();
    EXPECT_EQ(Commands(), c.expected)
        << "autoBurn " << c.autoBurn << " autoAttitude " << c.autoAttitude;
    EXPECT_EQ(core_.thrustLevel[kPitch], 0.4) << "the level memory is kept";
  }
}

TEST_F(AutopilotFixture, ToggleAutoAttitudeStopsTheGroupsWhenSwitchedOff) {
  core_.thrustLevel[kYaw] = 0.3;
  core_.thrustLevel[kBank] = 0.2;
  core_.ToggleAutoAttitude();  // on: nothing commanded
  EXPECT_TRUE(core_.autoAttitude);
  EXPECT_TRUE(Commands().empty());
  core_.ToggleAutoAttitude();  // off
  EXPECT_FALSE(core_.autoAttitude);
  EXPECT_EQ(Commands(), (std::vector<Command>{{6, 0}, {5, 0}, {4, 0}, {3, 0}, {7, 0}, {8, 0}}));
  for (double level : core_.thrustLevel) EXPECT_EQ(level, 0.0);

  // No vessel bound: only the switch flips.
  core_.vessel = nullptr;
  core_.vesselHandle = nullptr;
  core_.thrustLevel[kYaw] = 0.3;
  world_.ClearRecords();
  core_.ToggleAutoAttitude();
  core_.ToggleAutoAttitude();
  EXPECT_FALSE(core_.autoAttitude);
  EXPECT_TRUE(world_.ThrusterCommands().empty());
  EXPECT_EQ(core_.thrustLevel[kYaw], 0.3);
}

}  // namespace
}  // namespace autopilot_test
