// Bodies on their Kepler paths, coasting vessels, and the gravity reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/world/WorldTestSupport.h"

namespace simhost::test {
namespace {

constexpr double kDeg = M_PI / 180;
constexpr double kAu = 1.495978707e11;

// ---- A coasting vessel keeps its orbital energy over one revolution ----

struct EnergyCase {
  const char* name;
  double stepLength;  // frame length times time acceleration [s]
  double tolerance;   // relative change of specific energy
};

class CircularOrbitEnergy : public ::testing::TestWithParam<EnergyCase> {};

TEST_P(CircularOrbitEnergy, OneRevolution) {
  World w;
  Body* earth = AddEarth(w);
  Vessel* v = w.CreateVessel("probe", Ballast(1000));
  ASSERT_TRUE(earth && v);
  const double r = kEarthRadius + 400e3, speed = std::sqrt(earth->Mu() / r);
  w.SetState(*v, earth, {r, 0, 0}, {0, 0, speed});
  const double e0 = SpecificEnergy(w, *v, *earth);
  const double period = 2 * M_PI * std::sqrt(r * r * r / earth->Mu());
  const long steps = std::lround(period / GetParam().stepLength);
  for (long k = 0; k < steps; ++k) w.Step(GetParam().stepLength);
  const double e1 = SpecificEnergy(w, *v, *earth);
  EXPECT_LT(std::fabs((e1 - e0) / e0), GetParam().tolerance);
  // Back where it started, up to the part of a step that the count rounds off.
  const double leftover = std::fabs(period - steps * GetParam().stepLength) * speed;
  EXPECT_LT(Norm(w.RelativePos(*v, *earth) - Vec3{r, 0, 0}), leftover + 1.0);
  EXPECT_NEAR(w.SimTime(), steps * GetParam().stepLength, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(TimeAcceleration, CircularOrbitEnergy,
                         ::testing::Values(EnergyCase{"warp1", 1.0 / 60, 1e-8},
                                           EnergyCase{"warp1000", 1000.0 / 60, 1e-6},
                                           EnergyCase{"warp100000", 100000.0 / 60, 1e-6}),
                         [](const auto& info) { return std::string(info.param.name); });

// A third body pulls the vessel and its gravity reference almost alike:
// only the difference (the tide) may disturb the orbit. With the Moon's
// whole pull left in, a low orbit's energy swings by about 1e-5 per
// revolution; the tide leaves it below 1e-6.
TEST(ThirdBody, OnlyTheTideDisturbsALowOrbit) {
  World w;
  Body* earth = AddEarth(w);
  BodyDef moon;
  moon.name = "Moon";
  moon.mass = 7.342e22;
  moon.radius = 1.7374e6;
  moon.parent = earth;
  moon.orbit = {3.844e8, 0, 0, 0, 0, 0, 51544.5};
  ASSERT_TRUE(w.AddBody(moon));
  Vessel* v = w.CreateVessel("probe", Ballast(1000));
  ASSERT_TRUE(v);
  const double r = kEarthRadius + 300e3, speed = std::sqrt(earth->Mu() / r);
  w.SetState(*v, earth, {r, 0, 0}, {0, 0, speed});
  const double e0 = SpecificEnergy(w, *v, *earth);
  const double period = 2 * M_PI * std::sqrt(r * r * r / earth->Mu());
  double worst = 0;
  for (double t = 0; t < period; t += 10) {
    w.Step(10);
    worst = std::max(worst, std::fabs((SpecificEnergy(w, *v, *earth) - e0) / e0));
  }
  EXPECT_LT(worst, 1e-6);
}

// ---- Body positions from elements, in the host frame ----

struct ElementsCase {
  const char* name;
  double iDeg, lanDeg, argPeriDeg, meanAnomalyDeg;
  double periodFraction;  // time after the epoch
  Vec3 expectedUnit;      // host frame, in units of a
};

class CircularElements : public ::testing::TestWithParam<ElementsCase> {};

// Ecliptic (X, Y, Z) is host (x, z, y); prograde runs from +x towards +z.
TEST_P(CircularElements, PositionOnTheOrbit) {
  const auto& c = GetParam();
  World w;
  BodyDef centre;
  centre.name = "Centre";
  centre.mass = 1e30;
  BodyDef moon;
  moon.name = "Moonlet";
  moon.mass = 0;
  moon.parent = w.AddBody(centre);
  moon.orbit = {
      1e9,    0, c.iDeg * kDeg, c.lanDeg * kDeg, c.argPeriDeg * kDeg, c.meanAnomalyDeg * kDeg,
      51544.5};
  const Body* body = w.AddBody(moon);
  ASSERT_TRUE(body);
  const double period = 2 * M_PI * std::sqrt(std::pow(1e9, 3) / (kGravitationalConstant * 1e30));
  w.SetMjd(51544.5 + c.periodFraction * period / 86400);
  const Vec3 p = body->GlobalPos() / 1e9;
  EXPECT_NEAR(p.x, c.expectedUnit.x, 1e-9);
  EXPECT_NEAR(p.y, c.expectedUnit.y, 1e-9);
  EXPECT_NEAR(p.z, c.expectedUnit.z, 1e-9);
  // Circular speed, perpendicular to the radius.
  const Vec3 u = body->GlobalVel();
  EXPECT_NEAR(Norm(u), std::sqrt(kGravitationalConstant * 1e30 / 1e9), 1e-6);
  EXPECT_NEAR(Dot(u, p), 0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, CircularElements,
    ::testing::Values(ElementsCase{"AtEpoch", 0, 0, 0, 0, 0, {1, 0, 0}},
                      ElementsCase{"QuarterPrograde", 0, 0, 0, 0, 0.25, {0, 0, 1}},
                      ElementsCase{"PolarQuarter", 90, 0, 0, 0, 0.25, {0, 1, 0}},
                      ElementsCase{"NodeAt90", 0, 90, 0, 0, 0, {0, 0, 1}},
                      ElementsCase{"PeriapsisPlusAnomaly", 0, 0, 90, 90, 0, {-1, 0, 0}},
                      ElementsCase{"RetrogradeQuarter", 180, 0, 0, 0, 0.25, {0, 0, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

class DefaultSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    w.SetProblemSink(problems.Sink());
    ASSERT_TRUE(w.LoadSystem(ConfigDir() + "/Sol.sys"));
    ASSERT_TRUE(problems.list.empty()) << FormatProblem(problems.list[0]);
  }
  World w;
  Problems problems;
};

// Independent truth: at J2000 the Earth is 0.98329 AU from the Sun at
// heliocentric ecliptic longitude 100.38 deg (the Sun appears at 280.38).
TEST_F(DefaultSystem, EarthAtJ2000) {
  const Body* sun = w.FindBody("Sun");
  const Body* earth = w.FindBody("Earth");
  ASSERT_TRUE(sun && earth);
  const Vec3 r = w.RelativePos(*earth, *sun);
  EXPECT_NEAR(Norm(r) / kAu, 0.98329, 1e-4);
  EXPECT_NEAR(std::atan2(r.z, r.x) / kDeg, 100.38, 0.05);
  EXPECT_NEAR(r.y / Norm(r), 0, 1e-6);
  // Prograde: angular momentum along the ecliptic pole, computed in
  // ecliptic components (X, Y, Z) = (x, z, y).
  const Vec3 u = w.RelativeVel(*earth, *sun);
  EXPECT_GT(r.x * u.z - r.z * u.x, 0);
}

// Every orbit obeys vis-viva, repeats after its period, and its reported
// velocity is the rate of change of its position.
TEST_F(DefaultSystem, OrbitsFollowKepler) {
  for (size_t k = 1; k < w.BodyCount(); ++k) {
    const Body& b = *w.BodyAt(k);
    const Body& p = *b.Parent();
    SCOPED_TRACE(b.Name());
    const double a = b.Orbit().a, mu = b.OrbitMu();
    const double period = 2 * M_PI * std::sqrt(a * a * a / mu);
    for (double mjd : {51544.5, 55000.25, 60310.0}) {
      w.SetMjd(mjd);
      const Vec3 r = b.GlobalPos() - p.GlobalPos(), u = b.GlobalVel() - p.GlobalVel();
      EXPECT_NEAR(Dot(u, u), mu * (2 / Norm(r) - 1 / a), 1e-9 * Dot(u, u));
      EXPECT_GE(Norm(r), a * (1 - b.Orbit().e) * (1 - 1e-12));
      EXPECT_LE(Norm(r), a * (1 + b.Orbit().e) * (1 + 1e-12));
      const double dt = period * 1e-4;
      w.SetMjd(mjd + dt / 86400);
      const Vec3 ahead = b.GlobalPos() - p.GlobalPos();
      w.SetMjd(mjd - dt / 86400);
      const Vec3 behind = b.GlobalPos() - p.GlobalPos();
      EXPECT_LT(Norm((ahead - behind) / (2 * dt) - u), 1e-6 * Norm(u));
      w.SetMjd(mjd + period / 86400);
      EXPECT_LT(Norm(b.GlobalPos() - p.GlobalPos() - r), 1e-7 * Norm(r));
    }
  }
}

TEST_F(DefaultSystem, BarycentreWeighsDirectChildren) {
  const Body& earth = *w.FindBody("Earth");
  const Body& moon = *w.FindBody("Moon");
  const Vec3 toMoon = moon.GlobalPos() - earth.GlobalPos();
  const Vec3 b = w.Barycentre(earth) - earth.GlobalPos();
  const double share = moon.Mass() / (moon.Mass() + earth.Mass());
  EXPECT_LT(Norm(b - toMoon * share), 1e-3);
  // Between 4.3e6 m (Moon at perigee) and 4.9e6 m (apogee): inside the Earth.
  EXPECT_GT(Norm(b), 4.3e6);
  EXPECT_LT(Norm(b), 4.9e6);
  // A moonless planet's barycentre is the planet.
  const Body& venus = *w.FindBody("Venus");
  EXPECT_EQ(w.Barycentre(venus), venus.GlobalPos());
}

// ---- Gravity reference: the body whose pull is strongest ----

struct GravityRefCase {
  const char* body;  // the vessel is placed relative to this body
  Vec3 relPos;
  const char* expected;
};

void PrintTo(const GravityRefCase& c, std::ostream* os) { *os << "near " << c.body; }

class GravityReference : public DefaultSystem,
                         public ::testing::WithParamInterface<GravityRefCase> {};

TEST_P(GravityReference, StrongestPull) {
  const auto& c = GetParam();
  Vessel* v = w.CreateVessel("probe", Ballast(1000));
  ASSERT_TRUE(v);
  w.SetState(*v, w.FindBody(c.body), c.relPos, {});
  ASSERT_TRUE(w.GravityRef(*v));
  EXPECT_EQ(w.GravityRef(*v)->Name(), c.expected);
  // Stepping rebases the integration on that body without moving the vessel.
  const Vec3 before = w.RelativePos(*v, *w.FindBody(c.body));
  w.Step(1e-3);
  EXPECT_EQ(v->StateRef()->Name(), c.expected);
  EXPECT_LT(Norm(w.RelativePos(*v, *w.FindBody(c.body)) - before), 1.0);
}

INSTANTIATE_TEST_SUITE_P(Places, GravityReference,
                         ::testing::Values(GravityRefCase{"Earth", {6.771e6, 0, 0}, "Earth"},
                                           GravityRefCase{"Moon", {0, 0, 2.7e6}, "Moon"},
                                           GravityRefCase{"Io", {0, 2.4e6, 0}, "Io"},
                                           GravityRefCase{"Jupiter", {0, 7e8, 0}, "Jupiter"},
                                           GravityRefCase{"Sun", {0, 3 * kAu, 0}, "Sun"}),
                         [](const auto& info) { return std::string(info.param.body); });

}  // namespace
}  // namespace simhost::test
