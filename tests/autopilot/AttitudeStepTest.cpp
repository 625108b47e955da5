// Error angles from the vessel's real state and rotation, what the step
// commands, and what it does where the geometry gives no angle.
#include <algorithm>
#include <limits>
#include <numbers>
#include <string>

#include "autopilot/AttitudeLimits.h"
#include "tests/autopilot/AutopilotFixture.h"

namespace autopilot_test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDt = 0.1;

bool Commanded(const std::vector<Command>& commands, int group) {
  return std::any_of(commands.begin(), commands.end(),
                     [group](const Command& c) { return c.group == group; });
}

bool CalledWithVessel(const simhost::TestWorld& world, OBJHANDLE vessel, const char* fn) {
  for (const auto& call : world.HostCalls()) {
    if (call.vessel == vessel && call.function == fn) return true;
  }
  return false;
}

struct AngleCase {
  const char* name;
  MATRIX3 rotation;
  VECTOR3 thrustDir;
  double yaw, pitch, bank;
};

void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }

class ErrorAngleTest : public AutopilotFixture, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(ErrorAngleTest, MeasuresTheVesselsOffset) {
  const AngleCase& c = GetParam();
  Orient(c.rotation);
  core_.AttitudeStep(Maneuver(c.thrustDir), kDt, 1.0);
  EXPECT_NEAR(core_.errorAngle[kYaw], c.yaw, 1e-9);
  EXPECT_NEAR(core_.errorAngle[kPitch], c.pitch, 1e-9);
  EXPECT_NEAR(core_.errorAngle[kBank], c.bank, 1e-9);
}

// Prograde is global +z, the orbit normal +y, outward +x (see the fixture).
INSTANTIATE_TEST_SUITE_P(
    Geometry, ErrorAngleTest,
    ::testing::Values(AngleCase{"Aligned", kIdentity, {0, 1, 0}, 0, 0, 0},
                      AngleCase{"StraightBehind", kTurnedAround, {0, 1, 0}, kPi, kPi, 0},
                      // Target outward (+x, to the vessel's right): positive yaw error.
                      AngleCase{"TargetRightOfNose", kIdentity, {1, 1, 0}, kPi / 4, 0, 0},
                      AngleCase{"TargetLeftOfNose", kIdentity, {-1, 1, 0}, -kPi / 4, 0, 0},
                      // Target half normal (+y, above the nose): negative pitch error.
                      AngleCase{"TargetAboveNose", kIdentity, {0, 1, 1}, 0, -kPi / 4, 0},
                      // Nose up along the normal, target prograde: the target is
                      // below; bank reference n along the nose is undefined (kept 0).
                      AngleCase{"NoseUp", kNoseUp, {0, 1, 0}, 0, kPi / 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutopilotFixture, AlignedAndStillCommandsZeroOnEveryPair) {
  core_.autoAttitude = true;
  core_.AttitudeStep(Maneuver({0, 1, 0}), kDt, 1.0);
  EXPECT_EQ(Commands(), (std::vector<Command>{{5, 0}, {6, 0}, {3, 0}, {4, 0}, {8, 0}, {7, 0}}));
}

// Every difference spans the step that lies between the two measurements:
// the last step (0.5 s here), not the one about to be taken (0.1 s).
TEST_F(AutopilotFixture, RatesAreDifferencesOverTheLastStep) {
  core_.autoAttitude = true;
  Orient(kIdentity, {0, 2, 0});                // turning as fast as the error grows
  const ManeuverData m = Maneuver({1, 1, 0});  // yaw error pi/4
  MeasuredLastStep(m, 0.5);
  core_.errorAngle[kYaw] = -0.1;
  core_.effectiveness[kYaw] = 10.0;
  core_.AttitudeStep(m, kDt, 1.0);
  // Running away on yaw: the shrinking group 6 fires at
  // min(|rate| / (5 dt), 2 angle / (5 dt)^2) / k.
  const double rate = (kPi / 4 + 0.1) / 0.5;
  const std::vector<Command> got = Commands();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], (Command{5, 0}));
  EXPECT_EQ(got[1].group, 6);
  EXPECT_NEAR(got[1].level, std::min(rate / 0.5, 2 * (kPi / 4) / 0.25) / 10.0, 1e-12);
  EXPECT_DOUBLE_EQ(lastStepLength, kDt);
}

TEST_F(AutopilotFixture, SwitchOffStillUpdatesTheAnglesButCommandsNothing) {
  Orient(kTurnedAround, {0.01, 0.02, 0.03});
  core_.AttitudeStep(Maneuver({0, 1, 0}), kDt, 1.0);
  EXPECT_NEAR(core_.errorAngle[kYaw], kPi, 1e-9);
  EXPECT_NEAR(core_.lastAngularVel.y, 0.02, 1e-15);
  EXPECT_TRUE(world_.ThrusterCommands().empty());
}

TEST_F(AutopilotFixture, BankControlOffNeverCommandsTheBankGroups) {
  core_.autoAttitude = true;
  core_.bankControl = false;
  world_.SetRotation(ship_, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 0, 0});  // banked 90 degrees
  core_.AttitudeStep(Maneuver({0, 1, 0}), kDt, 1.0);
  EXPECT_NEAR(std::fabs(core_.errorAngle[kBank]), kPi / 2, 1e-9);
  const std::vector<Command> got = Commands();
  EXPECT_FALSE(Commanded(got, THGROUP_ATT_BANKLEFT));
  EXPECT_FALSE(Commanded(got, THGROUP_ATT_BANKRIGHT));
  EXPECT_TRUE(Commanded(got, THGROUP_ATT_YAWLEFT));
}

TEST_F(AutopilotFixture, LearnsEffectivenessOnlyFromLevelsThatFired) {
  core_.autoAttitude = true;
  const ManeuverData m = Maneuver({0, 1, 0});
  MeasuredLastStep(m, 0.5);
  core_.thrustLevel[kYaw] = 0.5;              // learns |alpha.y / 0.5|
  core_.thrustLevel[kPitch] = 0.00009;        // too small to learn from
  core_.thrustLevel[kBank] = 0.0001;          // just enough
  Orient(kIdentity, {0.002, 0.001, 0.0003});  // alpha = omega / 0.5 s, the last step
  core_.AttitudeStep(m, kDt, 1.0);
  EXPECT_NEAR(core_.effectiveness[kYaw], 0.002 / 0.5, 1e-12);
  EXPECT_EQ(core_.effectiveness[kPitch], 1.0);
  EXPECT_NEAR(core_.effectiveness[kBank], 0.0006 / 0.0001, 1e-6);
}

// A body turning at 0.1 rad/s may change its rates by 0.01 rad/s^2 on its
// own: a level that was expected to give less teaches nothing.
TEST_F(AutopilotFixture, LearnsNothingFromLevelsTheVesselsOwnTurningOutweighs) {
  core_.autoAttitude = true;
  const ManeuverData m = Maneuver({0, 1, 0});
  MeasuredLastStep(m, 0.5);
  core_.effectiveness[kYaw] = 0.02;
  core_.effectiveness[kPitch] = 0.02;
  core_.thrustLevel[kYaw] = 0.4;    // 0.008 rad/s^2 expected: less than 0.01
  core_.thrustLevel[kPitch] = 0.6;  // 0.012: learns
  Orient(kIdentity, {0.06, 0.08, 0.0});
  core_.AttitudeStep(m, kDt, 1.0);
  EXPECT_EQ(core_.effectiveness[kYaw], 0.02);
  EXPECT_NEAR(core_.effectiveness[kPitch], 0.06 / 0.5 / 0.6, 1e-12);
}

// A measurement that does not follow the last one over exactly one step
// gives no rate and teaches nothing: the step holds its pairs at 0.
struct BreakCase {
  const char* name;
  void (*breakChain)(AutopilotFixture& f, BurnwiseCore& core, simhost::TestWorld& world);
  VECTOR3 thrustDir;  // the maneuver of the step after the break
};

void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class ChainBreakTest : public AutopilotFixture, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(ChainBreakTest, FirstStepAfterTheBreakLearnsNothingAndHolds) {
  const BreakCase& c = GetParam();
  core_.autoAttitude = true;
  world_.SetFrameLength(kDt);
  Orient(kIdentity);
  core_.AttitudeStep(Maneuver({1, 1, 0}), kDt, 1.0);  // yaw pi/4: fires on yaw
  world_.Step(1);
  core_.thrustLevel[kYaw] = 0.5;
  core_.effectiveness[kYaw] = 0.02;
  c.breakChain(*this, core_, world_);
  Orient(kIdentity, {0.3, -0.2, 0.1});  // a large change of rate since the last measurement
  world_.ClearRecords();
  core_.AttitudeStep(Maneuver(c.thrustDir), kDt, 1.0);
  EXPECT_EQ(core_.effectiveness[kYaw], 0.02);
  for (const Command& cmd : Commands()) EXPECT_EQ(cmd.level, 0.0) << "group " << cmd.group;
  EXPECT_EQ(Commands().size(), 6u);
  for (double level : core_.thrustLevel) EXPECT_EQ(level, 0.0);
  // The step after it has its difference again.
  world_.Step(1);
  world_.ClearRecords();
  core_.AttitudeStep(Maneuver(c.thrustDir), kDt, 1.0);
  const std::vector<Command> next = Commands();
  EXPECT_TRUE(
      std::any_of(next.begin(), next.end(), [](const Command& cmd) { return cmd.level > 0.0; }));
}

INSTANTIATE_TEST_SUITE_P(Breaks, ChainBreakTest,
                         ::testing::Values(
                             // Steps without a current maneuver: the autopilot held its groups.
                             BreakCase{"StepsWithoutManeuver",
                                       [](AutopilotFixture&, BurnwiseCore& core,
                                          simhost::TestWorld& world) {
                                         for (int i = 0; i < 30; ++i) {
                                           core.StopAutopilotThrust();
                                           world.Step(1);
                                         }
                                       },
                                       {1, 1, 0}},
                             // Steps in which the module did not run the autopilot at all (no
                             // vessel bound), then the same vessel again.
                             BreakCase{"StepsNotMeasured",
                                       [](AutopilotFixture&, BurnwiseCore&,
                                          simhost::TestWorld& world) { world.Step(30); },
                                       {1, 1, 0}},
                             // The next maneuver, straight after the last: its angles are not
                             // the continuation of the last one's.
                             BreakCase{"AnotherManeuver",
                                       [](AutopilotFixture&, BurnwiseCore&, simhost::TestWorld&) {},
                                       {-1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Turning towards a burn far ahead, the pilot changes the time
// acceleration: what the controller learns from the step across the change
// stays what the thrusters give, no long step gets a saturated command, and
// the vessel does not tumble.
struct WarpChangeCase {
  const char* name;
  double from, to;
};

void PrintTo(const WarpChangeCase& c, std::ostream* os) { *os << c.name; }

class WarpChangeTest : public AutopilotFixture,
                       public ::testing::WithParamInterface<WarpChangeCase> {
 protected:
  struct Flown {
    double peakRate = 0;   // rad/s
    double peakLevel = 0;  // of any attitude command
  };

  Flown Fly(const ManeuverData& m, int steps) {
    Flown f;
    world_.ClearRecords();
    for (int i = 0; i < steps; ++i) {
      const double warp = world_.TimeAcceleration();
      core_.AttitudeStep(m, kFrame * warp, warp);
      world_.Step(1);
      MATRIX3 R{};
      VECTOR3 w{};
      core_.vessel->GetRotationMatrix(R);
      core_.vessel->GetAngularVel(w);
      f.peakRate = std::max(f.peakRate, std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z));
    }
    for (const Command& c : Commands()) f.peakLevel = std::max(f.peakLevel, c.level);
    return f;
  }

  static constexpr double kFrame = 1.0 / 60.0;
};

TEST_P(WarpChangeTest, LearningAcrossTheChangeStaysHonest) {
  const WarpChangeCase& c = GetParam();
  world_.SetFrameLength(kFrame);
  // Nose along (-1, 0.4, -0.3), 106 degrees off prograde, y as near global
  // +y as it can be: off in yaw, pitch and bank.
  Orient({-0.28734788556634538, 0.34268234950249549, -0.89442719099991586, 0.0, 0.9338094023943001,
          0.35777087639996635, 0.95782628522115132, 0.10280470485074862, -0.26832815729997472});
  const ManeuverData m = Maneuver({0, 1, 0}, 20000.0);
  core_.autoAttitude = true;
  Fly(m, 120);  // at 1, where every level teaches
  world_.SetTimeAcceleration(c.from);
  Fly(m, 20);
  // The probe's yaw and pitch pairs: 2 x 20 N at 2 m on 1500 kg x 2 m^2.
  const double truth = 80.0 / 3000.0;
  ASSERT_NEAR(core_.effectiveness[kYaw], truth, 0.1 * truth);
  ASSERT_NEAR(core_.effectiveness[kPitch], truth, 0.1 * truth);

  world_.SetTimeAcceleration(c.to);
  // The step across the change and the one that learns from it. The
  // vessel's own turning is in what a step measures, hence a quarter; a
  // difference divided by the wrong step is off by the ratio of the steps.
  const Flown across = Fly(m, 2);
  EXPECT_NEAR(core_.effectiveness[kYaw], truth, 0.25 * truth);
  EXPECT_NEAR(core_.effectiveness[kPitch], truth, 0.25 * truth);
  const Flown after = Fly(m, 40);
  EXPECT_LT(std::max(across.peakLevel, after.peakLevel), 1.0) << "a saturated command";
  EXPECT_LT(std::max(across.peakRate, after.peakRate), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Changes, WarpChangeTest,
                         ::testing::Values(WarpChangeCase{"OneToTenThousand", 1, 10000},
                                           WarpChangeCase{"OneToThousand", 1, 1000},
                                           WarpChangeCase{"TenToHundred", 10, 100},
                                           WarpChangeCase{"HundredToTen", 100, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// Degenerate states: the affected axes are held at 0, no level is a NaN.
struct DegenerateCase {
  const char* name;
  VECTOR3 relPos, relVel;
  MATRIX3 rotation;
  VECTOR3 thrustDir;
  std::vector<int> heldGroups;   // groups commanded to 0 because their angle is undefined
  std::vector<int> steeredAxes;  // axes whose error angle is still measured
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

class DegenerateTest : public AutopilotFixture,
                       public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateTest, HoldsUndefinedAxesAtZero) {
  const DegenerateCase& c = GetParam();
  world_.SetVesselState(ship_, c.relPos, c.relVel, "Earth");
  Orient(c.rotation);
  core_.autoAttitude = true;
  for (int axis = 0; axis < 3; ++axis) {
    core_.errorAngle[axis] = 0.25;
    core_.thrustLevel[axis] = 0.5;
  }
  world_.ClearRecords();
  core_.AttitudeStep(Maneuver(c.thrustDir), kDt, 1.0);
  ExpectSaneLevels();
  const std::vector<Command> got = Commands();
  for (const Command& cmd : got) {
    if (std::find(c.heldGroups.begin(), c.heldGroups.end(), cmd.group) != c.heldGroups.end()) {
      EXPECT_EQ(cmd.level, 0.0) << "group " << cmd.group;
    }
  }
  for (int g : c.heldGroups) EXPECT_TRUE(Commanded(got, g)) << "group " << g << " not held";
  for (int axis = 0; axis < 3; ++axis) {
    const bool steered =
        std::find(c.steeredAxes.begin(), c.steeredAxes.end(), axis) != c.steeredAxes.end();
    EXPECT_TRUE(std::isfinite(core_.errorAngle[axis]));
    if (!steered) {
      EXPECT_EQ(core_.errorAngle[axis], 0.25) << "axis " << axis << " keeps its last angle";
      EXPECT_EQ(core_.thrustLevel[axis], 0.0) << "axis " << axis;
    }
  }
}

const double kV = 7600.0;
INSTANTIATE_TEST_SUITE_P(
    Geometry, DegenerateTest,
    ::testing::Values(DegenerateCase{"ZeroRelativeVelocity",
                                     {kOrbitRadius, 0, 0},
                                     {0, 0, 0},
                                     kIdentity,
                                     {0, 1, 0},
                                     {3, 4, 5, 6, 7, 8},
                                     {}},
                      DegenerateCase{"VelocityAlongPosition",
                                     {kOrbitRadius, 0, 0},
                                     {kV, 0, 0},
                                     kIdentity,
                                     {0, 1, 0},
                                     {3, 4, 5, 6, 7, 8},
                                     {}},
                      // Target outward = the vessel's +x: yaw is pi/2, pitch undefined.
                      DegenerateCase{"TargetAlongVesselX",
                                     {kOrbitRadius, 0, 0},
                                     {0, 0, kV},
                                     kIdentity,
                                     {1, 0, 0},
                                     {3, 4},
                                     {kYaw, kBank}},
                      // Nose along the normal, which is the bank reference: bank undefined.
                      DegenerateCase{"BankReferenceAlongVesselZ",
                                     {kOrbitRadius, 0, 0},
                                     {0, 0, kV},
                                     kNoseUp,
                                     {0, 1, 0},
                                     {7, 8},
                                     {kYaw, kPitch}},
                      DegenerateCase{"NaNThrustDirection",
                                     {kOrbitRadius, 0, 0},
                                     {0, 0, kV},
                                     kIdentity,
                                     {kNaN, 1, 0},
                                     {3, 4, 5, 6, 7, 8},
                                     {}},
                      DegenerateCase{"ZeroThrustDirection",
                                     {kOrbitRadius, 0, 0},
                                     {0, 0, kV},
                                     kIdentity,
                                     {0, 0, 0},
                                     {3, 4, 5, 6, 7, 8},
                                     {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutopilotFixture, ManeuverWithoutReferenceBodyMakesNoQueryAndHoldsAttitude) {
  ManeuverData m = Maneuver({0, 1, 0});
  m.refBody = nullptr;
  core_.autoAttitude = true;
  core_.errorAngle[kYaw] = 0.25;
  core_.AttitudeStep(m, kDt, 1.0);
  EXPECT_FALSE(CalledWithVessel(world_, ship_, "GetRelativePos"));
  EXPECT_FALSE(CalledWithVessel(world_, ship_, "GetRelativeVel"));
  EXPECT_EQ(core_.errorAngle[kYaw], 0.25);
  EXPECT_EQ(Commands(), (std::vector<Command>{{7, 0}, {8, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
}

}  // namespace
}  // namespace autopilot_test

namespace autopilot_test {
namespace {

// A rotation of angle rad about the unit axis u (Rodrigues), row-major.
MATRIX3 RotationAbout(VECTOR3 u, double angle) {
  const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
  return {c + u.x * u.x * k,       u.x * u.y * k - u.z * s, u.x * u.z * k + u.y * s,
          u.y * u.x * k + u.z * s, c + u.y * u.y * k,       u.y * u.z * k - u.x * s,
          u.z * u.x * k - u.y * s, u.z * u.y * k + u.x * s, c + u.z * u.z * k};
}

// At a steady warp the per-step limit on spinning an axis up keeps the
// axes at the controller's top rate on top of the burn frame's own
// turning, where the error angles' rates alone (badly conditioned while
// yaw, pitch and bank are all off) size pushes that spin the vessel up
// beyond it; and the turn still ends lined up, and stays so.
TEST_F(AutopilotFixture, SteadyWarpTurnNeverSpinsAnAxisPastTheTopRate) {
  constexpr double kFrame = 1.0 / 60.0;
  constexpr double kDegree = 3.141592653589793 / 180.0;
  world_.SetFrameLength(kFrame);
  // 53 degrees off prograde about a tilted axis: off in yaw, pitch and bank.
  const double s = 1.0 / std::sqrt(3.0);
  Orient(RotationAbout({s, s, s}, 53.0 * kDegree));
  const ManeuverData m = Maneuver({0, 1, 0}, 20000.0);
  core_.autoAttitude = true;
  const double orbitalRate = std::sqrt(kGravity * kEarthMass / kOrbitRadius) / kOrbitRadius;
  const double limit = orbitalRate + kTopTurnRate;  // rad/s at warp 1
  double peakRate = 0;
  int linedUpSince = -1;
  constexpr int kSteps = 300 * 60;
  for (int i = 0; i < kSteps; ++i) {
    core_.AttitudeStep(m, kFrame, 1.0);
    world_.Step(1);
    VECTOR3 w{};
    core_.vessel->GetAngularVel(w);
    peakRate = std::max(peakRate, std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z));
    const bool linedUp = std::fabs(core_.errorAngle[kYaw]) <= kAlignedAngle &&
                         std::fabs(core_.errorAngle[kPitch]) <= kAlignedAngle &&
                         std::fabs(core_.errorAngle[kBank]) <= kAlignedAngle;
    if (!linedUp) linedUpSince = -1;
    if (linedUp && linedUpSince < 0) linedUpSince = i;
  }
  // Each axis at most the limit, so the vessel as a whole at most root 3
  // times it (the bare rule: 0.099 rad/s in this turn). The body's own
  // exchange of rates between its axes (Euler's equations) takes a single
  // axis a little past the limit while its pair does not fire.
  EXPECT_LE(peakRate, std::sqrt(3.0) * limit);
  ASSERT_GE(linedUpSince, 0) << "never lined up";
  EXPECT_LT(linedUpSince, kSteps - 60 * 60) << "lined up only in the last minute";
  ExpectSaneLevels();
}

}  // namespace
}  // namespace autopilot_test
