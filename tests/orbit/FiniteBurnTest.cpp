// Finite burns: the flight obeys the rocket equation, and a burn sized by
// SizeFiniteBurn leaves the orbit that the impulse would, where one sized by
// the rocket equation alone and centred on the impulse point does not.
#include <gtest/gtest.h>

#include "tests/orbit/Integrator.h"
#include "tools/orbit/BurnAims.h"
#include "tools/orbit/FiniteBurn.h"

namespace burnwise::orbit {
namespace {

constexpr double kMu = 6.67259e-11 * 5.9722e24;
// The default vessel: two engines of 30 kN at 3500 and 3000 m/s, 26.5 t.
const Engine kEngine{60000, 60000 / (30000 / 3500.0 + 30000 / 3000.0)};
constexpr double kMass = 26500;

double Apoapsis(const State& s) {
  const Elements el = ElementsFromState(s, kMu);
  return el.a * (1 + el.e);
}

TEST(FlyBurnTest, FollowsTheRocketEquation) {
  // Far from the body, where gravity changes nothing in a minute.
  const State far{{1e12, 0, 0}, {0, 1, 0}};
  const FlownBurn b = FlyBurn(far, kMass, {0, 1, 0}, 100, kMu, kEngine);
  EXPECT_NEAR(b.massEnd, kMass - 100 * kEngine.thrust / kEngine.exhaustVelocity, 1e-6);
  EXPECT_NEAR(Norm(b.end.v - far.v), kEngine.exhaustVelocity * std::log(kMass / b.massEnd), 1e-4);
  EXPECT_NEAR(BurnSeconds(kEngine, kMass, Norm(b.end.v - far.v)), 100, 1e-6);
}

TEST(BurnAxesTest, OutwardProgradeNormal) {
  const auto f = MakeBurnAxes({{7000e3, 0, 0}, {0, 7500, 0}});
  ASSERT_TRUE(f);
  EXPECT_NEAR(Norm(f->outward - Vec3{1, 0, 0}), 0, 1e-15);
  EXPECT_NEAR(Norm(f->prograde - Vec3{0, 1, 0}), 0, 1e-15);
  EXPECT_NEAR(Norm(f->normal - Vec3{0, 0, 1}), 0, 1e-15);
  EXPECT_FALSE(MakeBurnAxes({{7000e3, 0, 0}, {7500, 0, 0}}));
}

// The first burn of a Hohmann transfer from 300 to 1000 km (190 m/s, 82 s):
// the apoapsis an impulse gives against those of the two finite burns,
// each flown by the test's own integration from the burn's end.
TEST(SizeFiniteBurnTest, LeavesTheImpulsesOrbit) {
  const double r1 = 6671e3, r2 = 7371e3;
  const State s{{r1, 0, 0}, {0, std::sqrt(kMu / r1), 0}};
  const double dv = VisVivaSpeed(kMu, r1, (r1 + r2) / 2) - Norm(s.v);
  const SizedBurn sized =
      SizeFiniteBurn(s, kMass, {0, dv, 0}, kMu, kEngine, AimApsis(kMu, {0, 0, 1}, r2, r1));
  EXPECT_LT(sized.residual, 1e-6);
  EXPECT_NEAR(Norm(sized.dir - Vec3{0, 1, 0}), 0, 1e-3);

  // Fly both windows with the integrator alone: thrust along the velocity.
  auto fly = [&](double lead, double seconds, const Vec3& dir) {
    const State start = test::Integrate(s, kMu, -lead, 0.05);
    const FlownBurn b = FlyBurn(start, kMass, dir, seconds, kMu, kEngine);
    return test::Integrate(b.end, kMu, 600, 0.5);
  };
  const double plainSeconds = BurnSeconds(kEngine, kMass, dv);
  const double plainLead = BurnSeconds(kEngine, kMass, dv / 2);
  const double plain = Apoapsis(fly(plainLead, plainSeconds, {0, 1, 0}));
  const double finite = Apoapsis(fly(sized.leadSeconds, sized.seconds, sized.dir));
  EXPECT_GT(std::fabs(plain - r2), 100);  // what the rocket equation alone leaves
  EXPECT_LT(std::fabs(finite - r2), 5);
  EXPECT_GT(sized.deltaV, dv);
}

// A plane change of 10 degrees in low orbit: a burn of eight minutes that
// sweeps a third of a radian along the orbit.
TEST(SizeFiniteBurnTest, LongPlaneChangeReachesTheInclination) {
  const double r = 6671e3, v = std::sqrt(kMu / r), di = 10 * test::kDeg;
  const State s{{r, 0, 0}, {0, v, 0}};
  const Vec3 wanted{0, v * std::cos(di), v * std::sin(di)};
  const SizedBurn sized =
      SizeFiniteBurn(s, kMass, wanted - s.v, kMu, kEngine, AimInclination(kMu, s, di));
  EXPECT_LT(sized.residual, 1e-6);
  EXPECT_GT(sized.seconds, 400);
  const State after = test::Integrate(sized.end, kMu, 100, 0.5);
  const Elements el = ElementsFromState(after, kMu);
  EXPECT_NEAR(el.i / test::kDeg, 10, 0.01);
  EXPECT_NEAR(el.a, r, 1);
}

// Matching the impulse's velocity alone: met, but the orbit it leaves is
// not the impulse's (the burn's arc moves the vessel off the impulse point).
TEST(SizeFiniteBurnTest, MatchingTheVelocityAloneIsNotEnough) {
  const double r1 = 6671e3, r2 = 7371e3;
  const State s{{r1, 0, 0}, {0, std::sqrt(kMu / r1), 0}};
  const Vec3 dv{0, VisVivaSpeed(kMu, r1, (r1 + r2) / 2) - Norm(s.v), 0};
  const SizedBurn sized = SizeFiniteBurn(s, kMass, dv, kMu, kEngine, MatchImpulse(s, dv, kMu));
  EXPECT_LT(sized.residual, 1e-6);
  EXPECT_GT(std::fabs(Apoapsis(sized.end) - r2), 100);
}

}  // namespace
}  // namespace burnwise::orbit
