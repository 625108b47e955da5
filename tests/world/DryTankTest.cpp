// A tank that runs dry inside a step: the rest of the step is a coast,
// simulated in full, whatever little the tank held.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/world/WorldTestSupport.h"

namespace simhost::test {
namespace {

constexpr double kStep = 10.0;  // [s]; two sub-steps of 5 s in a 300 km orbit
constexpr int kSteps = 10;
constexpr double kCoastBefore = 1000.0;  // [s]

struct DryCase {
  const char* name;
  double burnSeconds;  // until the tank is empty at full main thrust; <0: that many kg instead
};

// A Corvette in a circular 300 km orbit, nose prograde, main engines on.
struct Flight {
  World w;
  Problems problems;
  Body* earth = nullptr;
  Vessel* ship = nullptr;
  double flow = 0;  // [kg/s] of the main group at full level

  explicit Flight(const DryCase& c) {
    earth = AddEarth(w);
    auto cls = DefaultClass(w, problems, "Corvette");
    if (!earth || !cls) return;
    ship = w.CreateVessel("ship", *cls);
    if (!ship) return;
    const double r = kEarthRadius + 300e3;
    w.SetState(*ship, earth, {r, 0, 0}, {0, 0, std::sqrt(earth->Mu() / r)});
    for (Thruster* th : ship->Group(0)) flow += th->def.maxThrust / th->def.isp;
    w.SetPropellant(*ship, c.burnSeconds >= 0 ? flow * c.burnSeconds : -c.burnSeconds);
    // Late in a flight, where t's resolution (1e-13 s) is coarse against a
    // nearly empty tank.
    w.Step(kCoastBefore);
    ship->SetGroupLevel(0, 1.0);
  }
  Vec3 Pos() const { return w.RelativePos(*ship, *earth); }
  Vec3 Vel() const { return w.RelativeVel(*ship, *earth); }
};

class DryTank : public ::testing::TestWithParam<DryCase> {};

// The truth: the same flight with its step cut where the tank runs dry,
// the engines off from there, and the same step ends after it.
TEST_P(DryTank, TheStepAfterTheTankRunsDryIsACoast) {
  const DryCase& c = GetParam();
  Flight flown(c), truth(c);
  ASSERT_TRUE(flown.ship && truth.ship);
  const double dryAt = truth.ship->Propellant() / truth.flow;  // [s]
  double truthTime = 0;                                        // [s] since the engines went on
  for (int k = 1; k <= kSteps; ++k) {
    flown.w.Step(kStep);
    const double end = k * kStep;
    if (truthTime < dryAt && dryAt < end) {
      if (dryAt > truthTime + 1e-9) {
        truth.w.Step(dryAt - truthTime);
        // A tank that empties at the end of a piece is dry there.
        EXPECT_EQ(truth.ship->Propellant(), 0.0) << "at " << dryAt << " s";
      }
      truth.w.SetPropellant(*truth.ship, 0.0);
      truthTime = dryAt;
    }
    truth.w.Step(end - truthTime);
    truthTime = end;

    const Vec3 r = flown.Pos(), v = flown.Vel();
    EXPECT_LT(Norm(r - truth.Pos()), 1e-3) << "step " << k;
    EXPECT_LT(Norm(v - truth.Vel()), 1e-6) << "step " << k;
    EXPECT_NEAR(flown.ship->Mass(), truth.ship->Mass(), 1e-9) << "step " << k;
    EXPECT_NEAR(flown.w.SimTime(), kCoastBefore + end, 1e-9);
  }
  EXPECT_EQ(flown.ship->Propellant(), 0.0);
  // Coasting: the orbit's energy holds from step to step, and the vessel
  // is not held in place.
  const double e0 = SpecificEnergy(flown.w, *flown.ship, *flown.earth);
  const Vec3 r0 = flown.Pos();
  flown.w.Step(kStep);
  EXPECT_NEAR(SpecificEnergy(flown.w, *flown.ship, *flown.earth), e0, 1e-9 * std::fabs(e0));
  EXPECT_GT(Norm(flown.Pos() - r0), 0.99 * Norm(flown.Vel()) * kStep);
}

INSTANTIATE_TEST_SUITE_P(Tanks, DryTank,
                         ::testing::Values(
                             // Less than t's resolution lasts: the piece rounds to no length.
                             DryCase{"ResidueBelowTimeResolution", -1.8e-13},
                             DryCase{"DryMidStep", 3.7}, DryCase{"DryMidSubstep", 12.5},
                             // Where a sub-step ends, and where the step itself ends.
                             DryCase{"DryAtSubstepBoundary", 15.0}, DryCase{"DryAtStepEnd", 20.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace simhost::test
