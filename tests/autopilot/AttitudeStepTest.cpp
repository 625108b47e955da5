// Error angles from the vessel's real state and rotation, what the step
// commands, and what it does where the geometry gives no angle.
#include <algorithm>
#include <limits>
#include <numbers>
#include <string>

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

TEST_F(AutopilotFixture, RatesAreDifferencesWithTheLastStep) {
  core_.autoAttitude = true;
  Orient(kIdentity);
  lastStepLength = 0.5;
  core_.errorAngle[kYaw] = -0.1;  // yaw rate over dt: (pi/4 + 0.1) / 0.1 = growing fast
  core_.AttitudeStep(Maneuver({1, 1, 0}), kDt, 1.0);
  // Running away on yaw: the shrinking group 6 fires at min(|rate|/0.5, 2 angle/0.25).
  const std::vector<Command> got = Commands();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], (Command{5, 0}));
  EXPECT_EQ(got[1].group, 6);
  EXPECT_NEAR(got[1].level, 1.0, 1e-12);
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
  core_.thrustLevel[kYaw] = 0.5;           // learns |alpha.y / 0.5|
  core_.thrustLevel[kPitch] = 0.00009;     // too small to learn from
  core_.thrustLevel[kBank] = 0.0001;       // just enough
  Orient(kIdentity, {0.02, 0.01, 0.003});  // alpha = omega / dt
  core_.AttitudeStep(Maneuver({0, 1, 0}), kDt, 1.0);
  EXPECT_NEAR(core_.effectiveness[kYaw], 0.1 / 0.5, 1e-12);
  EXPECT_EQ(core_.effectiveness[kPitch], 1.0);
  EXPECT_NEAR(core_.effectiveness[kBank], 0.03 / 0.0001, 1e-6);
}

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
