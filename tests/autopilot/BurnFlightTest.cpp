// Whole burns flown in the simulated world through the module's pre-step:
// a vessel in a circular low orbit, a plan sized from the vessel's own
// snapshot, 10 minutes ahead at warp 10, the vessel turned away from the
// burn direction. Checked against independent truths: the engine's thrust
// over the vessel's mass for the delta-v, vis-viva for the orbit, the
// rotation matrix for the pointing.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>

#include "export/VesselSnapshot.h"
#include "testkit/BurnTruth.h"
#include "tests/autopilot/AutopilotFixture.h"
#include "tools/client/BurnPlanner.h"

namespace autopilot_test {
namespace {

constexpr double kFrame = 1.0 / 60.0;  // s
constexpr double kDegree = std::numbers::pi / 180.0;

VECTOR3 Add(VECTOR3 a, VECTOR3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
VECTOR3 Scale(VECTOR3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(VECTOR3 a, VECTOR3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
VECTOR3 Cross(VECTOR3 a, VECTOR3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(VECTOR3 a) { return std::sqrt(Dot(a, a)); }
VECTOR3 Unit(VECTOR3 a) { return Scale(a, 1.0 / Norm(a)); }
double AngleDeg(VECTOR3 a, VECTOR3 b) {
  return std::acos(std::clamp(Dot(Unit(a), Unit(b)), -1.0, 1.0)) / kDegree;
}

using burnwise::testkit::BurnDirection;

// A rotation whose nose (vessel z) is along nose, its y as near up as allowed.
MATRIX3 RotationWithNose(VECTOR3 nose, VECTOR3 up) {
  const VECTOR3 z = Unit(nose);
  const VECTOR3 y = Unit(Add(up, Scale(z, -Dot(up, z))));
  const VECTOR3 x = Cross(y, z);
  return {x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z};
}

struct FlightCase {
  const char* name;
  VECTOR3 thrustDir;  // burn frame, unit
  double deltaV;      // m/s
  VECTOR3 nose;       // initial nose direction, global
  double size = 1.0;  // the plan's thrustDir is thrustDir times this
};

void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.name; }

struct FlightRecord {
  double offsetAtStartDeg = 0;  // angle between nose and burn direction as the window opens
  double warpNearBurn = 0;      // largest time acceleration from 10 s before the window to its end
  double engineAfterEnd = 0;    // largest main-engine level after mjdEnd
  double achievedDeltaV = 0;    // main engine's thrust over mass, summed over the steps
  double predictedA = 0, achievedA = 0;  // semi-major axes, m
  double initialOffsetDeg = 0;
  double predictedTiltDeg = 0, achievedTiltDeg = 0;  // turn of the orbit plane
};

class BurnFlightTest : public AutopilotFixture, public ::testing::WithParamInterface<FlightCase> {
 protected:
  double Mu() const { return kGravity * kEarthMass; }

  VECTOR3 Pos() const {
    VECTOR3 r{};
    core_.vessel->GetRelativePos(earth_, r);
    return r;
  }
  VECTOR3 Vel() const {
    VECTOR3 v{};
    core_.vessel->GetRelativeVel(earth_, v);
    return v;
  }
  VECTOR3 Nose() const {
    MATRIX3 R{};
    core_.vessel->GetRotationMatrix(R);
    return {R.m13, R.m23, R.m33};
  }
  double SemiMajorAxis(VECTOR3 r, VECTOR3 v) const {
    return 1.0 / (2.0 / Norm(r) - Dot(v, v) / Mu());
  }

  void PreStepAndStep() {
    const double dt = kFrame * world_.TimeAcceleration();
    core_.OnPreStep(world_.SimTime() + dt, dt, world_.Mjd());
    world_.Step(1);
  }

  FlightRecord Fly(const FlightCase& c) {
    FlightRecord rec;
    world_.SetFrameLength(kFrame);
    world_.SetTimeAcceleration(10.0);
    Orient(RotationWithNose(c.nose, {0, 1, 0}));
    rec.initialOffsetDeg =
        std::acos(Dot(Nose(), BurnDirection(c.thrustDir, Pos(), Vel()))) / kDegree;

    // The plan, sized as the client sizes it from the vessel's own answer.
    VesselData data{};
    EXPECT_TRUE(TakeVesselSnapshot(core_, world_.Mjd(), data));
    const burnwise::client::Propulsion p{data.emptyMass, data.fuelMass, data.mainEngineThrust,
                                         data.mainEngineISP};
    const auto sizing =
        burnwise::client::SizeBurn(p, c.deltaV, world_.Mjd() + 600.0 / kSecondsPerDay, false);
    EXPECT_TRUE(sizing.window.has_value()) << sizing.refusal;
    if (!sizing.window) return rec;
    const ManeuverData m{sizing.window->mjdStart, sizing.window->mjdEnd, earth_,
                         Scale(c.thrustDir, c.size), c.deltaV};
    {
      auto lock = core_.store.Lock();
      core_.store.ReplacePlan({m});
    }
    core_.autopilot.autoBurn = true;
    core_.autopilot.autoAttitude = true;

    // Fly from 10 minutes out to 30 s after the window. The main engine's
    // share of the velocity change is summed step by step from the level it
    // held, the engine's thrust and the mass at each step.
    const double warpFrom = m.mjdStart - 10.0 / kSecondsPerDay;
    bool started = false;
    VECTOR3 h0{};
    while (world_.Mjd() <= m.mjdEnd + 30.0 / kSecondsPerDay) {
      const double mjd = world_.Mjd();
      if (!started && mjd >= m.mjdStart) {
        started = true;
        const VECTOR3 r0 = Pos();
        const VECTOR3 target = BurnDirection(c.thrustDir, r0, Vel());
        rec.offsetAtStartDeg = std::acos(std::min(1.0, Dot(Nose(), target))) / kDegree;
        rec.predictedA = SemiMajorAxis(r0, Add(Vel(), Scale(target, c.deltaV)));
        h0 = Unit(Cross(r0, Vel()));
        rec.predictedTiltDeg = AngleDeg(h0, Cross(r0, Add(Vel(), Scale(target, c.deltaV))));
      }
      const double mass = core_.vessel->GetMass();
      const double dt = kFrame * world_.TimeAcceleration();
      PreStepAndStep();
      const double engine = world_.GroupLevel(ship_, THGROUP_MAIN);
      rec.achievedDeltaV += engine * data.mainEngineThrust / mass * dt;
      if (mjd > warpFrom && mjd <= m.mjdEnd) {
        rec.warpNearBurn = std::max(rec.warpNearBurn, world_.TimeAcceleration());
      }
      if (mjd > m.mjdEnd) rec.engineAfterEnd = std::max(rec.engineAfterEnd, engine);
    }
    rec.achievedA = SemiMajorAxis(Pos(), Vel());
    rec.achievedTiltDeg = AngleDeg(h0, Cross(Pos(), Vel()));
    return rec;
  }
};

TEST_P(BurnFlightTest, FliesThePlannedBurn) {
  const FlightCase& c = GetParam();
  const FlightRecord rec = Fly(c);
  std::cout << c.name << ": off " << rec.initialOffsetDeg << " deg at the plan, "
            << rec.offsetAtStartDeg << " deg at the window; delta-v " << rec.achievedDeltaV
            << " of " << c.deltaV << " m/s; a " << rec.achievedA << " m, vis-viva "
            << rec.predictedA << " m; plane turned " << rec.achievedTiltDeg << " deg, "
            << rec.predictedTiltDeg << " deg predicted\n";
  EXPECT_LE(rec.initialOffsetDeg, 90.0 + 1e-9);
  EXPECT_GE(rec.initialOffsetDeg, 45.0) << "the case should start well off the burn direction";
  EXPECT_LT(rec.offsetAtStartDeg, 1.0);
  EXPECT_DOUBLE_EQ(rec.warpNearBurn, 1.0);
  EXPECT_EQ(rec.engineAfterEnd, 0.0);
  EXPECT_NEAR(rec.achievedDeltaV, c.deltaV, 0.01 * c.deltaV);
  EXPECT_NEAR(rec.achievedA, rec.predictedA, 0.01 * rec.predictedA);
  // The plane turns only as far as the burn's normal share asks.
  EXPECT_NEAR(rec.achievedTiltDeg, rec.predictedTiltDeg, 0.01 * rec.predictedTiltDeg + 0.01);
  ExpectSaneLevels();
}

// The fixture's vessel is at +x, moving along +z: prograde +z, normal +y,
// outward +x.
INSTANTIATE_TEST_SUITE_P(Burns, BurnFlightTest,
                         ::testing::Values(FlightCase{"Prograde", {0, 1, 0}, 100.0, {1, 0, 0}},
                                           FlightCase{"Retrograde", {0, -1, 0}, 80.0, {-1, 0, 0}},
                                           FlightCase{"Normal", {0, 0, 1}, 60.0, {0, 0, 1}},
                                           FlightCase{"Mixed",
                                                      {0.6, 0.8, 0},
                                                      50.0,
                                                      {0, std::sin(60 * kDegree),
                                                       std::cos(60 * kDegree)}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the direction of thrustDir matters, whatever its size: squares of
// components from about 1e154 up overflow, and below about 1e-154
// underflow, which once left the vessel unturned while the engine burnt
// sideways.
INSTANTIATE_TEST_SUITE_P(
    DirectionOfAnySize, BurnFlightTest,
    ::testing::Values(FlightCase{"Prograde1em300", {0, 1, 0}, 100.0, {1, 0, 0}, 1e-300},
                      FlightCase{"Prograde1em170", {0, 1, 0}, 100.0, {1, 0, 0}, 1e-170},
                      FlightCase{"Prograde1em160", {0, 1, 0}, 100.0, {1, 0, 0}, 1e-160},
                      FlightCase{"Prograde1e153", {0, 1, 0}, 100.0, {1, 0, 0}, 1e153},
                      FlightCase{"Prograde1e155", {0, 1, 0}, 100.0, {1, 0, 0}, 1e155},
                      FlightCase{"Prograde1e300", {0, 1, 0}, 100.0, {1, 0, 0}, 1e300},
                      FlightCase{"Mixed1em300",
                                 {0.6, 0.8, 0},
                                 50.0,
                                 {0, std::sin(60 * kDegree), std::cos(60 * kDegree)},
                                 1e-300},
                      FlightCase{"Mixed1e300",
                                 {0.6, 0.8, 0},
                                 50.0,
                                 {0, std::sin(60 * kDegree), std::cos(60 * kDegree)},
                                 1e300},
                      FlightCase{"Normal1em308", {0, 0, 1}, 60.0, {0, 0, 1}, 1e-308},
                      FlightCase{"Retrograde1e308", {0, -1, 0}, 80.0, {-1, 0, 0}, 1e308}),
    [](const auto& info) { return std::string(info.param.name); });

// The zero vector points nowhere: the vessel is not turned, the engine
// stays off through the window, and one log line says why.
TEST_F(BurnFlightTest, AZeroDirectionIsNeitherTurnedToNorBurnt) {
  const FlightCase zero{"Zero", {0, 1, 0}, 100.0, {1, 0, 0}, 0.0};
  const FlightRecord rec = Fly(zero);
  EXPECT_EQ(rec.achievedDeltaV, 0.0);
  EXPECT_LT(AngleDeg(Nose(), zero.nose), 1e-6);  // never turned
  for (const Command& c : Commands()) {
    EXPECT_EQ(c.level, 0.0) << "group " << c.group;
  }
  int why = 0;
  for (const std::string& line : world_.LogLines()) {
    why +=
        line == "Burnwise Error: main engine kept off: the maneuver's thrustDir has no direction";
  }
  EXPECT_EQ(why, 1);
}

TEST_F(BurnFlightTest, SwitchesOffCommandNothingWhileTheAnglesUpdate) {
  world_.SetFrameLength(kFrame);
  world_.SetTimeAcceleration(10.0);
  Orient(RotationWithNose({1, 0, 0}, {0, 1, 0}), {0, 0.002, 0});
  {
    auto lock = core_.store.Lock();
    core_.store.ReplacePlan({Maneuver({0, 1, 0}, 5.0, 30.0)});
  }
  world_.ClearRecords();
  double lastYaw = core_.autopilot.errorAngle[kYaw];
  int changes = 0;
  while (world_.Mjd() < kStartMjd + 40.0 / kSecondsPerDay) {
    PreStepAndStep();
    if (core_.autopilot.errorAngle[kYaw] != lastYaw) ++changes;
    lastYaw = core_.autopilot.errorAngle[kYaw];
  }
  EXPECT_GT(changes, 10);
  EXPECT_TRUE(world_.ThrusterCommands().empty());
  EXPECT_TRUE(world_.TimeAccChanges().empty());
}

}  // namespace
}  // namespace autopilot_test
