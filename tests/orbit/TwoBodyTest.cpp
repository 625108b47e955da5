// Elements, propagation and timing against textbook worked examples and
// against a numerical integration of the equations of motion.
#include <gtest/gtest.h>

#include "tests/orbit/Integrator.h"

namespace burnwise::orbit {
namespace {

using test::kDeg;
using test::kEarthMuKm;
using test::SourceName;

// Units are km and km/s where the books use them; the code has none of its own.
struct ElementsCase {
  const char* source;
  State s;
  double a, e, iDeg, nodeDeg, argPeDeg, nuDeg;
  double angleTol;  // deg, the digits the book gives
};

void PrintTo(const ElementsCase& c, std::ostream* os) { *os << c.source; }

class ElementsFromStateTest : public ::testing::TestWithParam<ElementsCase> {};

TEST_P(ElementsFromStateTest, MatchesTheWorkedExample) {
  const ElementsCase& c = GetParam();
  const Elements el = ElementsFromState(c.s, kEarthMuKm);
  EXPECT_NEAR(el.a, c.a, std::fabs(c.a) * 2e-4);
  EXPECT_NEAR(el.e, c.e, 2e-4);
  EXPECT_NEAR(el.i / kDeg, c.iDeg, c.angleTol);
  EXPECT_NEAR(el.node / kDeg, c.nodeDeg, c.angleTol);
  EXPECT_NEAR(el.argPeriapsis / kDeg, c.argPeDeg, c.angleTol);
  EXPECT_NEAR(el.trueAnomaly / kDeg, c.nuDeg, c.angleTol);
}

INSTANTIATE_TEST_SUITE_P(
    Textbooks, ElementsFromStateTest,
    ::testing::Values(
        // Curtis, Orbital Mechanics for Engineering Students, Example 4.3.
        ElementsCase{"curtis-4.3",
                     {{-6045, -3490, 2500}, {-3.457, 6.618, 2.533}},
                     8788,
                     0.1712,
                     153.2,
                     255.3,
                     20.07,
                     28.45,
                     0.1},
        // Vallado, Fundamentals of Astrodynamics and Applications, Example 2-5.
        ElementsCase{"vallado-2-5",
                     {{6524.834, 6862.875, 6448.296}, {4.901327, 5.533756, -1.976341}},
                     36127.343,
                     0.832853,
                     87.870,
                     227.898,
                     53.38,
                     92.335,
                     0.01}),
    [](const ::testing::TestParamInfo<ElementsCase>& info) {
      return SourceName(info.param.source);
    });

// Curtis, Example 4.7: h = 80000 km^2/s, e = 1.4, i = 30, node 40,
// argument of perigee 60, true anomaly 30 degrees.
TEST(StateFromElementsTest, MatchesTheWorkedExample) {
  const double h = 80000, e = 1.4;
  const Elements el{
      h * h / kEarthMuKm / (1 - e * e), e, 30 * kDeg, 40 * kDeg, 60 * kDeg, 30 * kDeg};
  const State s = StateFromElements(el, kEarthMuKm);
  const Vec3 r{-4040, 4815, 3629}, v{-10.39, -4.772, 1.744};
  EXPECT_LT(Norm(s.r - r), 2.0) << s.r.x << " " << s.r.y << " " << s.r.z;
  EXPECT_LT(Norm(s.v - v), 0.005) << s.v.x << " " << s.v.y << " " << s.v.z;
}

// Kepler propagation against the integrated equations of motion: closed,
// nearly circular, open, backwards and over many revolutions.
TEST(PropagateTest, AgreesWithNumericalIntegration) {
  struct Case {
    State s;
    double dt;
  };
  const double mu = 3.986004418e14;
  const Case cases[] = {
      {{{6671e3, 0, 0}, {0, 7729.0, 0}}, 2000},                     // low, circular
      {{{7000e3, 1000e3, 500e3}, {-1000, 9000, 2500}}, 9000},       // e about 0.5
      {{{7000e3, 0, 0}, {0, 12000, 1500}}, 5000},                   // open
      {{{-6045e3, -3490e3, 2500e3}, {-3457, 6618, 2533}}, -4000},   // backwards
      {{{7000e3, 1000e3, 500e3}, {-1000, 9000, 2500}}, 1e6 + 123},  // many revolutions
  };
  for (const Case& c : cases) {
    const auto kepler = Propagate(c.s, mu, c.dt);
    ASSERT_TRUE(kepler);
    const State truth = test::Integrate(c.s, mu, c.dt, c.dt > 1e5 ? 1.0 : 0.25);
    EXPECT_LT(Norm(kepler->r - truth.r), 1.0 + 1e-9 * std::fabs(c.dt)) << c.dt;
    EXPECT_LT(Norm(kepler->v - truth.v), 1e-3) << c.dt;
  }
}

// Curtis, Example 3.7: r0 = 10000 km, v0 = 10 km/s, true anomaly 30
// degrees (a hyperbola); one hour later the true anomaly is 100.04 degrees.
TEST(PropagateTest, HyperbolaOfTheWorkedExample) {
  const double r0 = 10000, v0 = 10, nu0 = 30 * kDeg;
  // Flight-path angle from h and e: build the state in the perifocal frame.
  const double energy = v0 * v0 / 2 - kEarthMuKm / r0;
  const double a = -kEarthMuKm / (2 * energy);
  // r0 = a (1 - e^2) / (1 + e cos nu0) gives e.
  const double A = a, B = r0 * std::cos(nu0), C = r0 - a;
  const double e = (-B - std::sqrt(B * B - 4 * A * C)) / (2 * A);
  const State s0 = StateFromElements({a, e, 0, 0, 0, nu0}, kEarthMuKm);
  ASSERT_NEAR(Norm(s0.v), v0, 1e-9);
  const auto s1 = Propagate(s0, kEarthMuKm, 3600);
  ASSERT_TRUE(s1);
  EXPECT_NEAR(ElementsFromState(*s1, kEarthMuKm).trueAnomaly / kDeg, 100.04, 0.01);
}

// Curtis, Example 3.1: perigee 9600 km, apogee 21000 km; from perigee to a
// true anomaly of 120 degrees takes 4077 s, and the period is 18834 s.
TEST(SecondsToAdvanceTest, TimeOfFlightOfTheWorkedExample) {
  const double rp = 9600, ra = 21000;
  const double a = (rp + ra) / 2, e = (ra - rp) / (ra + rp);
  const State atPerigee = StateFromElements({a, e, 0, 0, 0, 0}, kEarthMuKm);
  EXPECT_NEAR(SecondsToAdvance(atPerigee, kEarthMuKm, 120 * kDeg), 4077, 1);
  EXPECT_NEAR(Period(kEarthMuKm, a), 18834, 1);
  // From 120 degrees on to perigee again is the rest of the period, and
  // a whole turn is none at all.
  const State at120 = StateFromElements({a, e, 0, 0, 0, 120 * kDeg}, kEarthMuKm);
  EXPECT_NEAR(SecondsToAdvance(at120, kEarthMuKm, 240 * kDeg), 18834 - 4077, 1.5);
  EXPECT_EQ(SecondsToAdvance(at120, kEarthMuKm, kTwoPi), 0);
  EXPECT_NEAR(VisVivaSpeed(kEarthMuKm, rp, a), Norm(atPerigee.v), 1e-12);
}

// Curtis, Example 3.2, the same orbit: three hours after perigee the mean
// anomaly is 3.6029 rad and the true anomaly 193.2 degrees.
TEST(TrueAnomalyFromMeanTest, SolvesKeplersEquation) {
  const double e = (21000.0 - 9600) / (21000 + 9600);
  EXPECT_NEAR(TrueAnomalyFromMean(3.6029, e) / kDeg, 193.2, 0.05);
  EXPECT_NEAR(TrueAnomalyFromMean(3.6029 - kTwoPi, e) / kDeg, 193.2, 0.05);
  EXPECT_NEAR(TrueAnomalyFromMean(0, 0.9), 0, 1e-12);
}

TEST(AngleToDirectionTest, MeasuresAlongTheMotion) {
  const State prograde{{7000, 0, 0}, {0, 7.5, 0}};
  const State retrograde{{7000, 0, 0}, {0, -7.5, 0}};
  EXPECT_NEAR(AngleToDirection(prograde, {0, 1, 0}), kPi / 2, 1e-12);
  EXPECT_NEAR(AngleToDirection(retrograde, {0, 1, 0}), 3 * kPi / 2, 1e-12);
  // Out of the plane: its projection counts.
  EXPECT_NEAR(AngleToDirection(prograde, {-1, 0, 5}), kPi, 1e-12);
}

}  // namespace
}  // namespace burnwise::orbit
