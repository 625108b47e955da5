// Time-acceleration limits, the main engine over the burn window, and the
// holds of a step without a current maneuver.
#include <gmock/gmock.h>

#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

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

// Time acceleration also comes down while the vessel could not turn to the
// burn before its window at the factor's top rate (0.05 / f rad/s) in half
// the time left: to the largest power of ten under which it could.
struct TurnWarpCase {
  const char* name;
  double factor;
  double secondsToStart;  // negative: the window is open
  double yawError, pitchError;
  bool autoAttitude;
  bool measured;  // the errors are the last step's, against this maneuver
  std::optional<double> expected;
};

void PrintTo(const TurnWarpCase& c, std::ostream* os) { *os << c.name; }

class TurnWarpTest : public AutopilotFixture, public ::testing::WithParamInterface<TurnWarpCase> {};

TEST_P(TurnWarpTest, LowersWhileTheTurnWouldNotFitBeforeTheWindow) {
  const TurnWarpCase& c = GetParam();
  const ManeuverData m = Maneuver({0, 1, 0}, c.secondsToStart, 60);
  core_.autoAttitude = c.autoAttitude;
  if (c.measured) MeasuredLastStep(m, 1.0);
  core_.errorAngle[kYaw] = c.yawError;
  core_.errorAngle[kPitch] = c.pitchError;
  world_.SetTimeAcceleration(c.factor);
  world_.ClearRecords();
  core_.LimitTimeAcceleration(m, kStartMjd, c.factor);
  const auto& changes = world_.TimeAccChanges();
  if (!c.expected) {
    EXPECT_TRUE(changes.empty()) << "set to " << changes.front().to;
  } else {
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0].to, *c.expected);
  }
}

constexpr double kHalfTurn = 3.141592653589793;
INSTANTIATE_TEST_SUITE_P(
    Turns, TurnWarpTest,
    ::testing::Values(
        // 1.57 rad in 1800 s needs 8.7e-4 rad/s: factor 57 at most, so 10.
        TurnWarpCase{"QuarterTurnHourAheadAtThousand", 1000, 3600, 0, 1.5708, true, true, 10.0},
        TurnWarpCase{"YawCountsToo", 1000, 3600, -1.5708, 0.1, true, true, 10.0},
        // pi in 10800 s at 10000: 172, so 100 (the clock alone would keep 10000).
        TurnWarpCase{"HalfTurnSixHoursAheadAtTenThousand", 10000, 21600, kHalfTurn, 0, true, true,
                     100.0},
        // Lined up, or near enough: only the clock's levels.
        TurnWarpCase{"LinedUpKeepsThePilotsFactor", 1000, 3600, 0.001, 0.0001, true, true,
                     std::nullopt},
        TurnWarpCase{"AlignedTenThousandOnlyTheClock", 10000, 5000, 0.0001, 0, true, true, 1000.0},
        // Never raised, and a factor of 1 or below is never touched.
        TurnWarpCase{"NeverRaised", 10, 3600, 0.01, 0, true, true, std::nullopt},
        TurnWarpCase{"SlowFactorKept", 0.5, 30, kHalfTurn, 0, true, true, std::nullopt},
        // Below 1 the turn would need more than the clock's 10 s level: 1.
        TurnWarpCase{"ShortLeadDownToOne", 100, 60, 1.0, 0, true, true, 1.0},
        // The controller does not turn the vessel without auto attitude;
        // errors of another maneuver (or none measured) say nothing.
        TurnWarpCase{"AutoAttitudeOff", 1000, 3600, 0, 1.5708, false, true, std::nullopt},
        TurnWarpCase{"NotMeasuredForThisManeuver", 1000, 3600, 0, 1.5708, true, false,
                     std::nullopt},
        // Inside the window only the clock counts: 30 s to its end, 10.
        TurnWarpCase{"InsideTheWindow", 1000, -30, 0, 1.5708, true, true, 10.0}),
    [](const auto& info) { return std::string(info.param.name); });

// A factor lowered because the turn would not fit comes back once the
// vessel is lined up and turning slower than it can stop within a step:
// to the pilot's factor, never above it nor above the clock's levels. A
// lowering by the clock's levels is not given back, and a factor the pilot
// set meanwhile is the pilot's.
struct GiveBackCase {
  const char* name;
  double pilotFactor;
  double secondsToStart;
  double lowered;            // the factor the turn of 90 degrees brings it down to
  double turnSeconds;        // the turn's time at that factor, as logged
  double errorAfter;         // rad, yaw and pitch once the turn is flown
  double rateAfter;          // rad/s of each error angle then
  double pilotSetMeanwhile;  // 0: untouched
  std::optional<double> back;
  const char* reason;  // of the last change
};

void PrintTo(const GiveBackCase& c, std::ostream* os) { *os << c.name; }

class GiveBackTest : public AutopilotFixture, public ::testing::WithParamInterface<GiveBackCase> {
 protected:
  std::vector<std::string> WarpLines() const {
    std::vector<std::string> out;
    for (const auto& l : world_.LogLines()) {
      if (l.rfind("Burnwise: time acceleration", 0) == 0) out.push_back(l);
    }
    return out;
  }
};

TEST_P(GiveBackTest, ThePilotsFactorComesBackOnceLinedUp) {
  const GiveBackCase& c = GetParam();
  const ManeuverData m = Maneuver({0, 1, 0}, c.secondsToStart, 60);
  core_.autoAttitude = true;
  world_.SetTimeAcceleration(c.pilotFactor);
  MeasuredLastStep(m, c.pilotFactor / 60);
  core_.errorAngle[kPitch] = 1.5707963;
  core_.LimitTimeAcceleration(m, kStartMjd, c.pilotFactor);
  ASSERT_DOUBLE_EQ(world_.TimeAcceleration(), c.lowered);
  char lowered[120];
  std::snprintf(lowered, sizeof lowered,
                "Burnwise: time acceleration %g -> %g: turning 90 deg needs %.0f s at warp %g",
                c.pilotFactor, c.lowered, c.turnSeconds, c.lowered);
  EXPECT_EQ(WarpLines().back(), lowered);

  // The turn flown at the lowered factor.
  if (c.pilotSetMeanwhile > 0) world_.SetTimeAcceleration(c.pilotSetMeanwhile);
  const double now = world_.TimeAcceleration();
  MeasuredLastStep(m, now / 60);
  for (int axis = 0; axis < 3; ++axis) {
    core_.errorAngle[axis] = c.errorAfter;
    core_.attitudeHistory.rateMeasured[axis] = true;
    core_.attitudeHistory.angleRate[axis] = c.rateAfter;
  }
  world_.ClearRecords();
  core_.LimitTimeAcceleration(m, kStartMjd, now);
  const auto& changes = world_.TimeAccChanges();
  if (!c.back) {
    EXPECT_TRUE(changes.empty()) << "set to " << changes.front().to;
    return;
  }
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_DOUBLE_EQ(changes[0].to, *c.back);
  ASSERT_EQ(WarpLines().size(), 1u);
  EXPECT_EQ(WarpLines()[0], c.reason);
  // Given back once: the next steps leave it.
  world_.ClearRecords();
  MeasuredLastStep(m, *c.back / 60);
  core_.LimitTimeAcceleration(m, kStartMjd, *c.back);
  EXPECT_TRUE(world_.TimeAccChanges().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Turns, GiveBackTest,
    ::testing::Values(
        GiveBackCase{"BackToThePilots", 10000, 21600, 100, 3142, 0, 0, 0, 10000.0,
                     "Burnwise: time acceleration 100 -> 10000: lined up, back to the pilot's "
                     "10000"},
        // An hour ahead the clock allows 1000: no more comes back.
        GiveBackCase{"NeverAboveTheClock", 10000, 3600, 10, 314, 0.0001, 0.0001, 0, 1000.0,
                     "Burnwise: time acceleration 10 -> 1000: lined up, back to 1000, the most "
                     "with the burn starts within 10000 s (the pilot's 10000)"},
        // At 10 a step is 1/6 s: 1 rad/s^2 stops 0.17 rad/s within it.
        GiveBackCase{"TurningFasterThanAStepStops", 10000, 21600, 100, 3142, 0, 2.0, 0,
                     std::nullopt, ""},
        GiveBackCase{"NotYetLinedUp", 10000, 21600, 100, 3142, 0.001, 0, 0, std::nullopt, ""},
        // The pilot's own 1000 after the module's 100: nothing to give back.
        GiveBackCase{"PilotSetItMeanwhile", 10000, 21600, 100, 3142, 0, 0, 1000, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The clock's levels are not given back: lined up five thousand seconds
// ahead, 10000 comes down to 1000 and stays there.
TEST_F(AutopilotFixture, ALoweringByTheClockStays) {
  const ManeuverData m = Maneuver({0, 1, 0}, 5000, 60);
  core_.autoAttitude = true;
  world_.SetTimeAcceleration(10000);
  for (int step = 0; step < 3; ++step) {
    MeasuredLastStep(m, world_.TimeAcceleration() / 60);
    for (int axis = 0; axis < 3; ++axis) core_.attitudeHistory.rateMeasured[axis] = true;
    core_.LimitTimeAcceleration(m, kStartMjd, world_.TimeAcceleration());
  }
  ASSERT_EQ(world_.TimeAccChanges().size(), 1u);
  EXPECT_DOUBLE_EQ(world_.TimeAcceleration(), 1000.0);
  EXPECT_EQ(world_.LogLines().back(),
            "Burnwise: time acceleration 10000 -> 1000: the burn starts within 10000 s: at most "
            "warp 1000");
}

// Autoburn switched off takes the engine it had running along, in the very
// next step, as switching auto attitude off does with its groups; an
// engine the autopilot did not run is not touched.
struct ReleaseCase {
  const char* name;
  double secondsToStart;  // of a 60 s window
  std::vector<Command> afterSwitchOff;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class ReleaseEngineTest : public AutopilotFixture,
                          public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseEngineTest, AutoburnOffStopsTheEngineItRan) {
  const ReleaseCase& c = GetParam();
  {
    auto lock = core_.LockStore();
    core_.ReplacePlan({Maneuver({0, 1, 0}, c.secondsToStart, 60)});
  }
  core_.autoBurn = true;
  core_.OnPreStep(0.0, 0.1, kStartMjd);
  core_.autoBurn = false;  // as the MFD's button does
  world_.ClearRecords();
  core_.OnPreStep(0.0, 0.1, kStartMjd);
  std::vector<Command> main;
  for (const Command& cmd : Commands()) {
    if (cmd.group == THGROUP_MAIN) main.push_back(cmd);
  }
  EXPECT_EQ(main, c.afterSwitchOff);
  // Later steps leave the main engine to the pilot.
  world_.ClearRecords();
  core_.OnPreStep(0.0, 0.1, kStartMjd);
  for (const Command& cmd : Commands()) EXPECT_NE(cmd.group, THGROUP_MAIN);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, ReleaseEngineTest,
    ::testing::Values(ReleaseCase{"InsideTheWindow", -20, {{THGROUP_MAIN, 0.0}}},
                      ReleaseCase{"BeforeTheWindow", 20, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The reproduction: AB on before a 20 s window, off inside it, two minutes
// on: the engine is off and the tank holds what 10 s of burning left.
TEST_F(AutopilotFixture, AutoburnOffInsideTheWindowBurnsNoMore) {
  constexpr double kFrame = 0.1;
  world_.SetFrameLength(kFrame);
  {
    auto lock = core_.LockStore();
    core_.ReplacePlan({Maneuver({0, 1, 0}, 5, 20)});
  }
  core_.autoBurn = true;
  auto fly = [&](double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      core_.OnPreStep(world_.SimTime() + kFrame, kFrame, world_.Mjd() + kFrame / kSecondsPerDay);
      world_.Step(1);
    }
  };
  fly(15);  // 10 s into the window
  EXPECT_EQ(world_.GroupLevel(ship_, THGROUP_MAIN), 1.0);
  const double left = core_.vessel->GetMass();
  core_.autoBurn = false;
  fly(120);
  EXPECT_EQ(world_.GroupLevel(ship_, THGROUP_MAIN), 0.0);
  EXPECT_NEAR(core_.vessel->GetMass(), left, kMainThrust / kMainIsp * kFrame);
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
  EXPECT_THAT(Commands(),
              ::testing::UnorderedElementsAre(Command{6, 0}, Command{5, 0}, Command{4, 0},
                                              Command{3, 0}, Command{7, 0}, Command{8, 0}));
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
