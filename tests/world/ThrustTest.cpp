// Thrust, propellant flow and rotation from thruster torques.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/world/WorldTestSupport.h"

namespace simhost::test {
namespace {

// A Corvette in empty space (no bodies: no gravity).
class FreeSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    auto cls = DefaultClass(w, problems, "Corvette");
    ASSERT_TRUE(cls);
    ASSERT_TRUE(problems.list.empty()) << FormatProblem(problems.list[0]);
    ship = w.CreateVessel("ship", *cls);
    ASSERT_TRUE(ship);
  }
  void RunFor(double seconds, double step) {
    for (long k = std::lround(seconds / step); k > 0; --k) w.Step(step);
  }
  World w;
  Problems problems;
  Vessel* ship = nullptr;
};

// ---- Delta-v against the rocket equation ----

struct BurnCase {
  const char* name;
  int onlyEngine;     // -1: both main engines; else that one alone, moved onto the axis
  double stepLength;  // [s]
  double burnTime;    // [s]; long enough to empty the tank when > 1000
};

class RocketEquation : public FreeSpace, public ::testing::WithParamInterface<BurnCase> {};

TEST_P(RocketEquation, DeltaVMatchesExhaustVelocityTimesLogMassRatio) {
  const auto& c = GetParam();
  if (c.onlyEngine >= 0) {
    VesselClass cls = *w.LoadClass("Corvette");
    std::vector<ThrusterDef> kept;
    int seen = 0;
    for (ThrusterDef t : cls.thrusters) {
      const bool main = t.groups == std::vector<int>{0};
      if (main && seen++ != c.onlyEngine) continue;
      if (main) t.pos.x = 0;  // off-axis alone it would turn the ship
      kept.push_back(t);
    }
    cls.thrusters = kept;
    w.DeleteVessel(ship);
    ship = w.CreateVessel("ship", cls);
    ASSERT_TRUE(ship);
  }
  // Nose along global +x, so the thrust must be turned by the rotation.
  const Mat3 noseX = Mat3::Columns({0, 0, -1}, {0, 1, 0}, {1, 0, 0});
  w.SetAttitude(*ship, noseX, {});
  const auto& main = ship->Group(0);
  ASSERT_EQ(main.size(), c.onlyEngine >= 0 ? 1u : 2u);
  double thrust = 0, flow = 0;
  for (Thruster* th : main) {
    ship->SetThrusterLevel(*th, 1.0);
    thrust += th->def.maxThrust;
    flow += th->def.maxThrust / th->def.isp;
  }
  const double exhaust = thrust / flow, m0 = ship->Mass();
  RunFor(c.burnTime, c.stepLength);
  const double m1 = ship->Mass();
  ASSERT_LT(m1, m0);
  const Vec3 dv = ship->GlobalVel();
  EXPECT_NEAR(Norm(dv) / (exhaust * std::log(m0 / m1)), 1.0, 1e-3);
  EXPECT_NEAR(dv.x / Norm(dv), 1.0, 1e-12);
  if (c.burnTime > 1000) {
    // Empty: no more thrust although the engines are still commanded on.
    EXPECT_EQ(ship->Propellant(), 0.0);
    EXPECT_EQ(ship->GroupLevel(0), 1.0);
    const Vec3 before = ship->GlobalVel();
    RunFor(10 * c.stepLength, c.stepLength);
    EXPECT_EQ(ship->GlobalVel(), before);
  } else {
    EXPECT_NEAR(m0 - m1, flow * c.burnTime, 1e-6 * (m0 - m1));
  }
}

INSTANTIATE_TEST_SUITE_P(Burns, RocketEquation,
                         ::testing::Values(BurnCase{"BothEnginesWarp1", -1, 1.0 / 60, 60},
                                           BurnCase{"FirstEngineLongSteps", 0, 1000.0 / 60, 600},
                                           BurnCase{"SecondEngineLongSteps", 1, 1000.0 / 60, 600},
                                           BurnCase{"UntilEmptyMidStep", -1, 7.0, 5000}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Each attitude group turns the vessel the way its name says ----

struct TurnCase {
  int group;
  const char* name;
  Vec3 probe;      // vessel-frame axis whose global direction is watched
  Vec3 turnsTo;    // global direction it must move toward (vessel starts aligned)
  Vec3 spinAxis;   // documented sign of the angular velocity it builds
  double lever;    // [m] arm of each of the pair's two thrusters
  double inertia;  // principal moment per unit mass about the spin axis [m^2]
};

class AttitudeGroups : public FreeSpace, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(AttitudeGroups, TurnsAsNamed) {
  const auto& c = GetParam();
  const double m = ship->Mass(), firing = 2.0;
  ship->SetGroupLevel(c.group, 1.0);
  RunFor(firing, 1.0 / 60);
  ship->SetGroupLevel(c.group, 0.0);
  const Vec3 omega = ship->AngularVel();
  // Pure rotation about one axis at the rate Euler's equations give.
  const double rate = 2 * 400 * c.lever / (m * c.inertia) * firing;
  EXPECT_NEAR(Dot(omega, c.spinAxis), rate, 1e-4 * rate);
  EXPECT_LT(Norm(omega - c.spinAxis * Dot(omega, c.spinAxis)), 1e-9 * rate);
  const Vec3 moved = ship->Rotation() * c.probe - c.probe;
  EXPECT_GT(Dot(moved, c.turnsTo), 0);
  EXPECT_LT(std::fabs(Dot(moved, Cross(c.probe, c.turnsTo))), 1e-9);
  // A pure couple: the vessel does not drift.
  EXPECT_LT(Norm(ship->GlobalPos()), 1e-9);
  // Thrusters off: the spin about a principal axis stays.
  RunFor(1.0, 1.0 / 60);
  EXPECT_LT(Norm(ship->AngularVel() - omega), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Groups3To8, AttitudeGroups,
    ::testing::Values(TurnCase{3, "PitchUp", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, 5, 11},
                      TurnCase{4, "PitchDown", {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, 5, 11},
                      TurnCase{5, "YawLeft", {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, 5, 11},
                      TurnCase{6, "YawRight", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 5, 11},
                      TurnCase{7, "BankLeft", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, 2, 2},
                      TurnCase{8, "BankRight", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Torque-free tumbling of an asymmetric body keeps its angular momentum (in
// the global frame) and rotational energy: Euler's equations with the
// gyroscopic term the right way round, and the attitude update with them.
TEST(Rotation, FreeTumbleConservesMomentumAndEnergy) {
  World w;
  VesselClass c = Ballast(1000);
  c.pmi = {3, 2, 1};
  Vessel* v = w.CreateVessel("top", c);
  ASSERT_TRUE(v);
  w.SetAttitude(*v, Mat3::Identity(), {0.2, 0.05, 0.3});
  auto momentum = [&] {
    const Vec3 om = v->AngularVel();
    return v->Rotation() * Vec3{3000 * om.x, 2000 * om.y, 1000 * om.z};
  };
  auto energy = [&] {
    const Vec3 om = v->AngularVel();
    return 3000 * om.x * om.x + 2000 * om.y * om.y + 1000 * om.z * om.z;
  };
  const Vec3 l0 = momentum();
  const double e0 = energy();
  for (int k = 0; k < 6000; ++k) w.Step(1.0 / 60);
  EXPECT_LT(Norm(momentum() - l0), 1e-8 * Norm(l0));
  EXPECT_NEAR(energy(), e0, 1e-8 * e0);
  // It really tumbled: the spin moved between axes.
  EXPECT_GT(Norm(v->AngularVel() - Vec3{0.2, 0.05, 0.3}), 0.01);
}

// ---- Group levels ----

TEST_F(FreeSpace, GroupLevelsAreClampedAndHeld) {
  struct Case {
    double set, held;
  };
  for (const Case& c : {Case{0.25, 0.25}, Case{1.7, 1.0}, Case{-0.5, 0.0}, Case{NAN, 0.0}}) {
    ship->SetGroupLevel(3, c.set);
    RunFor(1.0, 1.0 / 60);
    EXPECT_EQ(ship->GroupLevel(3), c.held) << c.set;
  }
  // One thruster of the pair: the group reports the mean.
  ship->SetGroupLevel(5, 0);
  ship->SetThrusterLevel(*ship->Group(5)[0], 1.0);
  EXPECT_EQ(ship->GroupLevel(5), 0.5);
  // Groups without thrusters and numbers outside 0..14 are empty, not errors.
  for (int g : {1, 2, 14, 15, -1}) {
    ship->SetGroupLevel(g, 1.0);
    EXPECT_EQ(ship->GroupLevel(g), 0.0) << g;
    EXPECT_TRUE(ship->Group(g).empty()) << g;
  }
}

}  // namespace
}  // namespace simhost::test
