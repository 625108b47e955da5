// Burn sizing of "plan burn" against the rocket equation solved the other
// way round: the delta-v that the window's propellant gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/client/BurnPlanner.h"

namespace {

using burnwise::client::BurnDirection;
using burnwise::client::ParseBurnDirection;
using burnwise::client::Propulsion;
using burnwise::client::SizeBurn;

constexpr double kDay = 86400.0;

// Delta-v given by burning for t seconds from mass m0.
double DeltaVOf(const Propulsion& p, double m0, double t) {
  return p.isp * std::log(m0 / (m0 - p.thrust / p.isp * t));
}

TEST(SizeBurn, WindowGivesThePlannedDeltaV) {
  const Propulsion p{1200.0, 800.0, 4000.0, 3100.0};
  const double m0 = p.emptyMass + p.fuelMass;
  // The largest case still fits the tank: 1500 m/s from 2000 kg takes 2000 * (1 -
  // exp(-1500/3100)), about 767 kg of the 800 kg carried.
  for (double dv : {1.0, 100.0, 1500.0}) {
    const auto s = SizeBurn(p, dv, 60000.0, false);
    ASSERT_TRUE(s.window) << s.refusal;
    EXPECT_DOUBLE_EQ(s.window->mjdStart, 60000.0);
    // Near MJD 60000 neighbouring doubles lie about 0.6 microseconds apart, so a length recovered
    // from the two dates can't match seconds exactly; hence the looser tolerance.
    EXPECT_NEAR((s.window->mjdEnd - s.window->mjdStart) * kDay, s.window->seconds, 1e-4);
    EXPECT_NEAR(DeltaVOf(p, m0, s.window->seconds), dv, 1e-9 * dv + 1e-9);
    EXPECT_NEAR(s.window->propellant, p.thrust / p.isp * s.window->seconds, 1e-9);
  }
}

TEST(SizeBurn, CentredPutsHalfTheDeltaVBeforeTheTime) {
  const Propulsion p{1200.0, 800.0, 4000.0, 3100.0};
  const double m0 = p.emptyMass + p.fuelMass;
  const auto s = SizeBurn(p, 600.0, 60000.0, true);
  ASSERT_TRUE(s.window);
  // About 143 s for these numbers, against 136.4 s for half of the 272.8 s burn. A window centred
  // by time instead of delta-v would fail both checks on this value.
  const double before = (60000.0 - s.window->mjdStart) * kDay;
  EXPECT_NEAR(DeltaVOf(p, m0, before), 300.0, 1e-5);
  // Mass falls during the burn, so the second half is the shorter.
  EXPECT_GT(before, s.window->seconds / 2.0);
  EXPECT_NEAR(DeltaVOf(p, m0, s.window->seconds), 600.0, 1e-6);
}

TEST(SizeBurn, RefusesWhatTheVesselCannotFly) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const Propulsion full{1000.0, 100.0, 2000.0, 3000.0};
  // All propellant gives 3000 ln(1.1) = 285.9 m/s.
  EXPECT_TRUE(SizeBurn(full, 285.0, 60000.0, false).window);
  // Each refusal must contain its fragment, so a case refused for another reason fails too. A zero
  // isp is reported as missing thrust, and an empty tank as a delta-v out of reach.
  const struct {
    Propulsion p;
    double dv;
    const char* says;
  } cases[] = {{{1000.0, 100.0, 0.0, 3000.0}, 10.0, "no main-engine thrust"},
               {{1000.0, 100.0, 2000.0, 0.0}, 10.0, "no main-engine thrust"},
               {{1000.0, 100.0, kNaN, 3000.0}, 10.0, "no main-engine thrust"},
               {full, 287.0, "needs"},
               {{1000.0, 0.0, 2000.0, 3000.0}, 1.0, "needs"},
               {full, 0.0, "positive"},
               {full, kNaN, "positive"}};
  for (const auto& c : cases) {
    const auto s = SizeBurn(c.p, c.dv, 60000.0, false);
    EXPECT_FALSE(s.window) << c.says;
    EXPECT_NE(s.refusal.find(c.says), std::string::npos) << s.refusal;
    // A refusal has to stay on one line.
    EXPECT_EQ(s.refusal.find('\n'), std::string::npos);
  }
}

TEST(SizeBurn, RefusesAStartBeforeTheVesselsDate) {
  burnwise::client::BurnWindow w;
  w.mjdStart = 60000.0;
  EXPECT_EQ(burnwise::client::StartRefusal(w, 60000.0), "");  // now is not the past
  EXPECT_EQ(burnwise::client::StartRefusal(w, 59999.9), "");
  // 90 s is about 0.00104 days; the message gives the delay in seconds to one decimal, which hides
  // the rounding of the dates.
  const std::string late = burnwise::client::StartRefusal(w, 60000.0 + 90.0 / kDay);
  EXPECT_NE(late.find("refused"), std::string::npos) << late;
  EXPECT_NE(late.find("90.0 s before"), std::string::npos) << late;
  EXPECT_EQ(late.find('\n'), std::string::npos);
}

TEST(SizeBurn, RefusesAReferenceBodyTheTreeLacksAndNamesTheKnownOnes) {
  const std::vector<std::string> known{"Sun", "Earth", "Moon"};
  EXPECT_EQ(burnwise::client::RefBodyRefusal("Moon", known), "");
  // Names match by exact case, so "moon" is unknown although "Moon" is listed.
  const std::string unknown = burnwise::client::RefBodyRefusal("moon", known);
  EXPECT_NE(unknown.find("refused: no body \"moon\""), std::string::npos) << unknown;
  EXPECT_NE(unknown.find("Sun, Earth, Moon"), std::string::npos) << unknown;
  EXPECT_NE(burnwise::client::RefBodyRefusal("Earth", {}).find("none"), std::string::npos);
}

TEST(ParseBurnDirection, NamesAndVectors) {
  // Components are x outward, y prograde, z normal. Vectors come back at unit length: "3,4,0" has
  // length 5 and gives 0.6, 0.8, 0.
  const struct {
    const char* text;
    double x, y, z;
  } good[] = {{"prograde", 0, 1, 0},    {"retrograde", 0, -1, 0}, {"normal", 0, 0, 1},
              {"antinormal", 0, 0, -1}, {"outward", 1, 0, 0},     {"inward", -1, 0, 0},
              {"3,4,0", 0.6, 0.8, 0},   {"0,0,-2.5", 0, 0, -1}};
  for (const auto& c : good) {
    const auto d = ParseBurnDirection(c.text);
    ASSERT_TRUE(d) << c.text;
    EXPECT_NEAR(d->x, c.x, 1e-15) << c.text;
    EXPECT_NEAR(d->y, c.y, 1e-15) << c.text;
    EXPECT_NEAR(d->z, c.z, 1e-15) << c.text;
  }
  // Names are case-sensitive, a vector needs exactly three non-empty numeric components, and zero
  // or NaN input gives no direction.
  for (const char* bad : {"Prograde", "0,0,0", "1,2", "1,2,3,4", "1,,2", "x,y,z", "nan,1,0", ""}) {
    EXPECT_FALSE(ParseBurnDirection(bad)) << bad;
  }
}

}  // namespace
