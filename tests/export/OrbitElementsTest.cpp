// State vectors to orbital elements: reference states with known elements,
// and degenerate states that must come out non-finite without trapping.
#include <gtest/gtest.h>

#include <cmath>
#include <rapidxml/rapidxml_print.hpp>
#include <string>

#include "export/OrbitElements.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Here z is the pole, so vectors are passed without swapping axes. Expected values are listed as
// a, e, i, theta, omegab, L. With mu = 1 the simple cases can be checked by hand: r = 1 and v =
// 1.1 at periapsis give a = 1 / (2 - 1.21) = 1.2658 and e = 1.21 - 1 = 0.21.
struct ElementsCase {
  const char* label;
  VECTOR3 r;
  VECTOR3 v;
  OrbitElements expected;  // to 12 significant digits
};

// All with mu = 1.
const ElementsCase kCases[] = {
    {"circular equatorial", {1, 0, 0}, {0, 1, 0}, {1, 0, 0, 0, 0, 0}},
    {"retrograde circular equatorial", {1, 0, 0}, {0, -1, 0}, {1, 0, kPi, 0, 0, 0}},
    {"circular inclined at the node",
     {0, 1, 0},
     {-0.6, 0, 0.8},
     {1, 0, 0.927295218002, kPi / 2, kPi / 2, kPi / 2}},
    {"circular inclined past the node", {0, 0.6, 0.8}, {-1, 0, 0}, {1, 0, 0.927295218002, 0, 0, 0}},
    {"elliptic equatorial at periapsis", {1, 0, 0}, {0, 1.1, 0}, {1.26582278481, 0.21, 0, 0, 0, 0}},
    {"hyperbolic equatorial at periapsis", {1, 0, 0}, {0, 1.5, 0}, {-4, 1.25, 0, 0, 0, 0}},
    {"exactly parabolic",
     {2, 0, 0},
     {0, 1, 0},
     {-500000, 1.000001, 0, 0, 0.00141421297307, 0.00141421787205}},
    {"elliptic inclined",
     {0.8, 0.6, 0.1},
     {-0.5, 0.9, 0.3},
     {1.19037078538, 0.220299243613, 0.289336839895, 0.30092023436, 5.98385324438, 0.330504478309}},
    {"eccentric inclined",
     {-1, 0.2, -0.1},
     {0.3, -1.2, 0.2},
     {2.61917134068, 0.700239234292, 0.163341257941, 3.58143523641, 4.0615065207, 3.8906724648}},
    {"hyperbolic inclined",
     {1, 0.5, 0.2},
     {0.1, 1.5, 0.7},
     {-1.01102197213, 1.88133215733, 0.439550531113, 0.0733973259016, 5.94661515722,
      0.146023082991}},
};

// Agreement to 12 significant digits; values expected as 0 to 1e-12.
void ExpectDigits(const char* field, double expected, double actual) {
  // Relative tolerance with a floor at magnitude 0.1, so an expected 0 still allows 5e-13. An
  // expected -500000 allows 2.5e-6.
  const double tolerance = 5e-12 * std::fmax(std::fabs(expected), 1e-1);
  EXPECT_NEAR(expected, actual, tolerance) << field;
}

// Angles are compared as plain numbers, without wrapping: a result near 2 pi fails where 0 is
// expected. The table therefore also fixes which turn each angle is reported in.
TEST(StateToElements, ReferenceStatesGiveTheirElements) {
  for (const ElementsCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const OrbitElements el = StateToElements(c.r, c.v, 1.0);
    ExpectDigits("a", c.expected.a, el.a);
    ExpectDigits("e", c.expected.e, el.e);
    ExpectDigits("i", c.expected.i, el.i);
    ExpectDigits("theta", c.expected.theta, el.theta);
    ExpectDigits("omegab", c.expected.omegab, el.omegab);
    ExpectDigits("L", c.expected.L, el.L);
  }
}

// With r = 2, v = 1 and mu = 1 the energy 1/2 - 1/2 is exactly zero, which would make a infinite.
// The expected a is -mu / (2E) with E = 1e-6, that is -500000, and both comparisons are exact.
TEST(StateToElements, ExactlyParabolicStateIsNudgedOpen) {
  const OrbitElements el = StateToElements({2, 0, 0}, {0, 1, 0}, 1.0);
  EXPECT_EQ(1.0 + 1e-6, el.e);
  EXPECT_EQ(-1.0 / (2.0 * 1e-6), el.a);
}

TEST(StateToElements, CircularOrbitsKeepLongitudeAtTheNode) {
  // Wherever the body is on a circular orbit, L equals theta modulo 2 pi.
  const double mu = 3.986004418e14;
  const double radius = 7.0e6;
  const double speed = std::sqrt(mu / radius);
  const double inc = 0.4;
  // One angle from the node in each quadrant; the expected inclination and the relation between L
  // and theta do not depend on it.
  for (double u : {0.3, 1.9, 3.5, 5.1}) {
    // Inclined about the x axis: node line along x, theta 0.
    const VECTOR3 r{radius * std::cos(u), radius * std::sin(u) * std::cos(inc),
                    radius * std::sin(u) * std::sin(inc)};
    // The derivative of the position's direction with respect to u, times the circular speed, so
    // it is perpendicular to r.
    const VECTOR3 v{-speed * std::sin(u), speed * std::cos(u) * std::cos(inc),
                    speed * std::cos(u) * std::sin(inc)};
    const OrbitElements el = StateToElements(r, v, mu);
    SCOPED_TRACE(u);
    // Rounding leaves a tiny eccentricity whose direction is meaningless, so the test bounds e and
    // does not look at omegab.
    EXPECT_LT(el.e, 1e-6);
    EXPECT_NEAR(inc, el.i, 1e-12);
    EXPECT_NEAR(std::fmod(el.theta, 2 * kPi), std::fmod(el.L, 2 * kPi), 1e-9);
  }
}

// Independent truth: a state built from elements (perifocal frame turned by
// node, inclination and argument of periapsis) must give them back.
struct FromElementsCase {
  const char* label;
  // A hyperbola takes a negative a, which keeps p = a(1 - e^2) positive. A negative true anomaly
  // means the body is inbound, and 1 + e cos(trueAnomaly) must stay above zero for the point to
  // exist.
  double a, e, inc, node, argPeri, trueAnomaly;
};

const FromElementsCase kFromElements[] = {
    {"ellipse inbound, node in the second quadrant", 2.0, 0.3, 0.5, 2.0, 0.7, -2.0},
    {"ellipse node in the third quadrant", 1.5, 0.6, 2.2, 4.0, 5.5, 2.5},
    {"hyperbola inbound", -4.0, 1.25, 0.0, 0.0, 0.0, -1.0},
    {"hyperbola inclined inbound, node in the fourth quadrant", -2.0, 2.5, 1.1, 5.5, 0.4, -1.5},
};

// Shorter way round between two angles, from 0 to pi. For 0.01 and 2 pi - 0.01 the raw difference
// is about 6.263, and the result is 0.02.
double AngleGap(double x, double y) {
  const double d = std::fmod(std::fabs(x - y), 2 * kPi);
  return std::fmin(d, 2 * kPi - d);
}

TEST(StateToElements, StatesBuiltFromElementsGiveThemBack) {
  const double mu = 1.0;
  for (const FromElementsCase& c : kFromElements) {
    SCOPED_TRACE(c.label);
    // For a = -4 and e = 1.25 this gives p = 2.25, then r of about 1.343 at a true anomaly of -1,
    // and k = 1/1.5.
    const double p = c.a * (1 - c.e * c.e);
    const double r = p / (1 + c.e * std::cos(c.trueAnomaly));
    const double k = std::sqrt(mu / p);
    // Row 0 is the position and row 1 the velocity, both in the orbit's plane with x towards
    // periapsis. Their third component is zero, so two columns of the rotation are enough.
    const double pf[2][2] = {{r * std::cos(c.trueAnomaly), r * std::sin(c.trueAnomaly)},
                             {-k * std::sin(c.trueAnomaly), k * (c.e + std::cos(c.trueAnomaly))}};
    const double cO = std::cos(c.node), sO = std::sin(c.node);
    const double cI = std::cos(c.inc), sI = std::sin(c.inc);
    const double cW = std::cos(c.argPeri), sW = std::sin(c.argPeri);
    // Columns of Rz(node) Rx(inc) Rz(argPeri) for the perifocal x and y axes.
    const double px[3] = {cO * cW - sO * cI * sW, sO * cW + cO * cI * sW, sI * sW};
    const double py[3] = {-cO * sW - sO * cI * cW, -sO * sW + cO * cI * cW, sI * cW};
    VECTOR3 s[2];
    for (int j = 0; j < 2; ++j) {
      s[j] = {pf[j][0] * px[0] + pf[j][1] * py[0], pf[j][0] * px[1] + pf[j][1] * py[1],
              pf[j][0] * px[2] + pf[j][1] * py[2]};
    }
    double meanAnomaly;
    const double halfTan = std::tan(c.trueAnomaly / 2);
    if (c.e < 1) {
      const double ecc = 2 * std::atan(std::sqrt((1 - c.e) / (1 + c.e)) * halfTan);
      meanAnomaly = ecc - c.e * std::sin(ecc);
    } else {
      // Between the asymptotes the atanh argument stays within -1 and 1. For e = 1.25 and a true
      // anomaly of -1 it is about -0.182, and the mean anomaly comes out near -0.103.
      const double hyp = 2 * std::atanh(std::sqrt((c.e - 1) / (c.e + 1)) * halfTan);
      meanAnomaly = c.e * std::sinh(hyp) - hyp;
    }

    const OrbitElements el = StateToElements(s[0], s[1], mu);
    EXPECT_NEAR(c.a, el.a, 1e-9 * std::fabs(c.a));
    EXPECT_NEAR(c.e, el.e, 1e-9);
    EXPECT_NEAR(c.inc, el.i, 1e-9);
    // An equatorial orbit has no node line, so theta is compared only for inclined cases.
    if (c.inc != 0) {
      EXPECT_NEAR(0, AngleGap(c.node, el.theta), 1e-9);
    }
    EXPECT_NEAR(0, AngleGap(c.node + c.argPeri, el.omegab), 1e-9);
    EXPECT_NEAR(0, AngleGap(c.node + c.argPeri + meanAnomaly, el.L), 1e-9);
    // AngleGap accepts any whole turn, so it cannot see the sign. For the first hyperbola omegab
    // is 0 and L must be about -0.103, not 6.18.
    if (c.e > 1) {
      // Open orbits keep the sign of the mean anomaly: inbound L is below omegab.
      EXPECT_NEAR(std::fmod(el.omegab + meanAnomaly, 2 * kPi), el.L, 1e-9);
    }
  }
}

// Finish returns the length of the text, and only that part of the buffer is used.
std::string Printed(const OrbitElements& el) {
  std::vector<char> buffer;
  XmlWriter out(buffer, 0);
  WriteOrbit(el, out);
  const std::size_t n = out.Finish();
  return std::string(buffer.data(), n);
}

TEST(StateToElements, DegenerateStatesGiveNonFiniteElements) {
  // Zero velocity: no angular momentum, so no inclination.
  const OrbitElements still = StateToElements({1, 0, 0}, {0, 0, 0}, 1.0);
  EXPECT_TRUE(std::isnan(still.i));
  EXPECT_NE(std::string::npos, Printed(still).find("\t<i>NaN</i>\n"));

  // At the parent's centre: no direction, so no eccentricity vector.
  const OrbitElements centre = StateToElements({0, 0, 0}, {0, 1, 0}, 1.0);
  EXPECT_TRUE(std::isnan(centre.e));
  EXPECT_NE(std::string::npos, Printed(centre).find("\t<e>NaN</e>\n"));
}

TEST(OrbitElement, PrintsSixNumbersInOrder) {
  // Six different values, so a swapped pair of fields would show. All are exact in binary, which
  // keeps the 17 digits free of rounding, and the exponent is expected with three digits.
  const OrbitElements el{1.5, 0.25, -1, 0, 55000.5, 2};
  EXPECT_EQ(
      "<orbit>\n"
      "\t<a>1.5000000000000000e+000</a>\n"
      "\t<e>2.5000000000000000e-001</e>\n"
      "\t<i>-1.0000000000000000e+000</i>\n"
      "\t<theta>0.0000000000000000e+000</theta>\n"
      "\t<omegab>5.5000500000000000e+004</omegab>\n"
      "\t<L>2.0000000000000000e+000</L>\n"
      "</orbit>\n\n",
      Printed(el));
}

}  // namespace
