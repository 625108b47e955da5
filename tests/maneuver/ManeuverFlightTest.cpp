// Maneuvers planned by burnwise-client and flown by the module on simhost,
// as a pilot flies them: the client plans and uploads, the MFD's AB and AA
// go on, the warp goes up to 1000 between burns (the module lowers it as
// each burn comes near), and the orbit is read from simhost's own status,
// not from the module or the client.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/Regex.h"
#include "tests/maneuver/FlightHost.h"

namespace {

using namespace burnwise::test::maneuver;
using burnwise::test::SimProcess;

// Orbit figures from simhost's status line of the focus vessel.
struct Orbit {
  double a, e, iDeg, periapsis, apoapsis;
};
Orbit ReadOrbit(Flight& f) {
  const auto s = f.Status();
  auto num = [&](const char* k) { return s.count(k) ? std::stod(s.at(k)) : NAN; };
  return {num("a"), num("e"), num("i") / kDegree, num("periapsis"), num("apoapsis")};
}

void Report(const char* target, const std::string& figures) {
  std::printf("[ target   ] %s: %s\n", target, figures.c_str());
}

TEST(ManeuverFlightTest, HohmannTo1000Km) {
  Flight f;
  ASSERT_TRUE(f.Ready()) << f.Tail();
  const ClientRun plan = f.Client("plan hohmann --to-altitude 1000");
  ASSERT_EQ(plan.exitCode, 0) << plan.output << f.Tail();
  ASSERT_EQ(f.Windows().size(), 2u) << plan.output;
  // The stored plan flown again from the module's own windows gives the
  // orbit the planner promised, and a picture.
  const std::filesystem::path png = f.Sim().Root() / "plan.png";
  const ClientRun show = f.Client("plan show --png " + png.string());
  ASSERT_EQ(show.exitCode, 0) << show.output;
  EXPECT_NE(show.output.find("burn 2: "), std::string::npos) << show.output;
  EXPECT_NE(show.output.find("after: a 7371.0"), std::string::npos) << show.output;
  std::ifstream picture(png, std::ios::binary);
  char magic[8] = {};
  picture.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  ASSERT_TRUE(f.Engage()) << f.Tail();
  const auto windows = f.Windows();
  ASSERT_TRUE(f.Command("warp 1000", "warp: ") && f.Until(windows[0].second + 30 / kSecondsPerDay))
      << f.Tail();
  // On the transfer orbit: "orbit" against simhost's own figures, and its
  // time to apoapsis against the second burn's centre.
  const ClientRun orbit = f.Client("orbit --json");
  ASSERT_EQ(orbit.exitCode, 0) << orbit.output;
  const Orbit transfer = ReadOrbit(f);
  EXPECT_NEAR(JsonNumber(orbit.output, "a"), transfer.a, 1.0) << orbit.output;
  EXPECT_NEAR(JsonNumber(orbit.output, "e"), transfer.e, 1e-6) << orbit.output;
  EXPECT_NEAR(JsonNumber(orbit.output, "apoapsis_radius"), transfer.apoapsis, 1.0);
  EXPECT_NEAR(JsonNumber(orbit.output, "periapsis_alt"), transfer.periapsis - 6371e3, 1.0);
  const double centre = (windows[1].first + windows[1].second) / 2;
  EXPECT_NEAR(JsonNumber(orbit.output, "mjd_apoapsis"), centre, 5 / kSecondsPerDay);
  ASSERT_TRUE(f.FlyPlan()) << f.Tail();
  const Orbit o = ReadOrbit(f);
  char figures[200];
  std::snprintf(figures, sizeof figures, "a %.1f m (%.1f m off 7371 km), e %.2e, rp %.1f ra %.1f m",
                o.a, o.a - 7371e3, o.e, o.periapsis, o.apoapsis);
  Report("hohmann", figures);
  EXPECT_NEAR(o.a, 7371e3, 100) << plan.output;
  EXPECT_NEAR(o.periapsis, 7371e3, 100 + 7371e3 * 1e-4);
  EXPECT_NEAR(o.apoapsis, 7371e3, 100 + 7371e3 * 1e-4);
  EXPECT_LT(o.e, 1e-4) << plan.output;
}

// A 100 m/s burn by "plan burn", then "plan circularize --add": planned
// from the orbit that burn will leave, before it is flown.
TEST(ManeuverFlightTest, CircularizeAtApoapsisAfterAProgradeBurn) {
  Flight f;
  ASSERT_TRUE(f.Ready()) << f.Tail();
  const ClientRun burn = f.Client("plan burn --dir prograde --dv 100 --in 300 --centred");
  ASSERT_EQ(burn.exitCode, 0) << burn.output;
  const ClientRun circ = f.Client("plan circularize --at apoapsis --add");
  ASSERT_EQ(circ.exitCode, 0) << circ.output << f.Tail();
  ASSERT_EQ(f.Windows().size(), 2u) << circ.output;
  ASSERT_TRUE(f.Engage()) << f.Tail();
  ASSERT_TRUE(f.FlyPlan()) << f.Tail();
  const Orbit o = ReadOrbit(f);
  char figures[200];
  std::snprintf(figures, sizeof figures, "e %.2e, a %.1f m, rp %.1f ra %.1f m", o.e, o.a,
                o.periapsis, o.apoapsis);
  Report("circularize", figures);
  EXPECT_LT(o.e, 1e-4) << circ.output;
  EXPECT_GT(o.a, 6671e3 + 300e3);  // the burn raised the far side first
}

TEST(ManeuverFlightTest, InclinationByTenDegrees) {
  Flight f;
  ASSERT_TRUE(f.Ready()) << f.Tail();
  const ClientRun plan = f.Client("plan inclination --to 10");
  ASSERT_EQ(plan.exitCode, 0) << plan.output << f.Tail();
  // An orbit in the ecliptic has no node: the first point a burn can start
  // at becomes the ascending one.
  EXPECT_NE(plan.output.find("at the ascending node"), std::string::npos) << plan.output;
  ASSERT_EQ(f.Windows().size(), 1u);
  EXPECT_LT((f.Windows()[0].first - f.Mjd()) * kSecondsPerDay, 600) << plan.output;
  ASSERT_TRUE(f.Engage()) << f.Tail();
  ASSERT_TRUE(f.FlyPlan()) << f.Tail();
  const Orbit o = ReadOrbit(f);
  char figures[200];
  std::snprintf(figures, sizeof figures, "i %.4f deg (%.4f off), a %.1f m, e %.2e", o.iDeg,
                o.iDeg - 10, o.a, o.e);
  Report("inclination", figures);
  EXPECT_NEAR(o.iDeg, 10, 0.05) << plan.output;
}

// Into the Moon's plane (5.1 degrees off the ecliptic): the orbit's normal
// from simhost's state against the Moon's from the body tree.
TEST(ManeuverFlightTest, MatchThePlaneOfTheMoon) {
  Flight f;
  ASSERT_TRUE(f.Ready()) << f.Tail();
  const ClientRun plan = f.Client("plan match-plane --target Moon");
  ASSERT_EQ(plan.exitCode, 0) << plan.output << f.Tail();
  ASSERT_TRUE(f.Engage()) << f.Tail();
  ASSERT_TRUE(f.FlyPlan()) << f.Tail();
  const std::string bodies = f.Client("bodies --json").output;
  const auto moon = bodies.find("\"name\": \"Moon\"");
  ASSERT_NE(moon, std::string::npos) << bodies;
  const double i = JsonNumber(bodies.substr(moon), "i");
  const double node = JsonNumber(bodies.substr(moon), "theta");
  // The link's frame: z the pole; the host's: y.
  const Vec moonNormal{std::sin(i) * std::sin(node), -std::sin(i) * std::cos(node), std::cos(i)};
  const auto s = f.Status();
  const Vec r = ParseVec(s.at("rpos")), v = ParseVec(s.at("rvel"));
  const Vec rl{r.x, r.z, r.y}, vl{v.x, v.z, v.y};
  const Vec h{rl.y * vl.z - rl.z * vl.y, rl.z * vl.x - rl.x * vl.z, rl.x * vl.y - rl.y * vl.x};
  const double apart = std::acos(std::min(1.0, Dot(h, moonNormal) / Norm(h))) / kDegree;
  char figures[120];
  std::snprintf(figures, sizeof figures, "%.4f deg from the Moon's plane", apart);
  Report("match-plane", figures);
  EXPECT_LT(apart, 0.05) << plan.output;
}

// The target: a cargo pod 150 km above the Explorer, 12 degrees ahead, its
// plane tilted 0.2 degrees about the line to the Explorer.
std::string RendezvousScenario() {
  const double mu = 6.67259e-11 * 5.9722e24, r = 6821e3, v = std::sqrt(mu / r);
  const double phase = 12 * kDegree, tilt = 0.2 * kDegree;
  // The link's frame (x, y in the ecliptic, z the pole), tilted about x ...
  const Vec rl{r * std::cos(phase), r * std::sin(phase) * std::cos(tilt),
               r * std::sin(phase) * std::sin(tilt)};
  const Vec vl{-v * std::sin(phase), v * std::cos(phase) * std::cos(tilt),
               v * std::cos(phase) * std::sin(tilt)};
  // ... and the host's (x, pole, y).
  char lines[400];
  std::snprintf(lines, sizeof lines, "  RPOS %.6f %.6f %.6f\n  RVEL %.9f %.9f %.9f\n", rl.x, rl.z,
                rl.y, vl.x, vl.z, vl.y);
  return std::string("BEGIN_DESC\nThe Explorer and a target pod on a higher orbit\nEND\n\n") +
         "BEGIN_ENVIRONMENT\n  SYSTEM Sol.sys\n  MJD 55000\nEND\n\n" +
         "BEGIN_FOCUS\n  SHIP Explorer\nEND\n\n" +
         "BEGIN_VESSEL Explorer\n  CLASS Corvette\n  REF Earth\n  RPOS 6671000 0 0\n" +
         "  RVEL 0 0 7728.921945822134\n  ROT 1 0 0 0 1 0 0 0 1\n  AVEL 0 0 0\n" +
         "  PROPELLANT 10000\nEND\n\n" + "BEGIN_VESSEL Target\n  CLASS CargoPod\n  REF Earth\n" +
         lines + "  ROT 1 0 0 0 1 0 0 0 1\n  AVEL 0 0 0\nEND\n";
}

struct Sample {
  double mjd;
  Vec r, v;  // the Explorer less the target
};

TEST(ManeuverFlightTest, RendezvousWithAVesselOnAnotherOrbit) {
  Flight f(RendezvousScenario());
  ASSERT_TRUE(f.Ready()) << f.Tail();
  // The link serves the focus vessel only: the pilot saves the target's
  // document while it has the focus, then plans from the Explorer.
  const std::filesystem::path targetFile = f.Sim().Root() / "target.xml";
  ASSERT_TRUE(f.Command("focus Target", "focus: "));
  ASSERT_EQ(f.Client("vessel > " + targetFile.string()).exitCode, 0);
  ASSERT_TRUE(f.Command("focus Explorer", "focus: "));
  const ClientRun plan =
      f.Client("plan rendezvous --json --target Target --target-file " + targetFile.string());
  ASSERT_EQ(plan.exitCode, 0) << plan.output << f.Tail();
  // The search's table: 72 departures by 40 flight times; the plan costs
  // no more than its best cell (the refinement starts there).
  const burnwise::test::Regex row("\\[([0-9.e+, null-]+)\\]");
  const auto table = plan.output.substr(plan.output.find("\"total_delta_v\""));
  size_t rows = 0;
  double least = INFINITY;
  for (const auto& m : row.FindAll(table)) {
    ++rows;
    std::istringstream cells(m[1]);
    size_t n = 0;
    for (std::string cell; std::getline(cells, cell, ','); ++n) {
      if (cell.find("null") == std::string::npos) least = std::min(least, std::stod(cell));
    }
    EXPECT_EQ(n, 40u);
  }
  EXPECT_EQ(rows, 72u);
  const burnwise::test::Regex dv("\"delta_v\": ([0-9.]+)");
  double planned = 0;
  for (const auto& m : dv.FindAll(plan.output)) planned += std::stod(m[1]);
  EXPECT_LE(planned, least * 1.02) << plan.output.substr(0, 600);
  const auto windows = f.Windows();
  ASSERT_EQ(windows.size(), 2u) << plan.output;
  ASSERT_TRUE(f.Engage()) << f.Tail();
  // The transfer, then up to the arrival burn.
  ASSERT_TRUE(f.Command("warp 1000", "warp: ") &&
              f.Until(windows[0].second + 30 / kSecondsPerDay) &&
              f.Command("warp 1000", "warp: ") && f.Until(windows[1].first - 60 / kSecondsPerDay))
      << f.Tail();
  // Both vessels every 2 s through the arrival burn and a minute after it.
  std::vector<Sample> samples;
  auto sample = [&]() {
    ASSERT_TRUE(f.Command("focus Target", "focus: "));
    const auto t = f.Status();
    ASSERT_TRUE(f.Command("focus Explorer", "focus: "));
    const auto e = f.Status();
    ASSERT_TRUE(t.count("rpos") && e.count("rpos")) << f.Tail();
    samples.push_back({std::stod(e.at("mjd")), ParseVec(e.at("rpos")) - ParseVec(t.at("rpos")),
                       ParseVec(e.at("rvel")) - ParseVec(t.at("rvel"))});
  };
  sample();
  for (double mjd = windows[1].first - 58 / kSecondsPerDay;
       mjd < windows[1].second + 60 / kSecondsPerDay; mjd += 2 / kSecondsPerDay) {
    ASSERT_TRUE(f.Until(mjd)) << f.Tail();
    sample();
  }
  // Closest approach: the least distance on the straight pieces between
  // samples (the relative motion is nearly straight over 2 s).
  double closest = INFINITY;
  for (size_t k = 1; k < samples.size(); ++k) {
    const Vec a = samples[k - 1].r, d = samples[k].r - a;
    const double t = std::clamp(-Dot(a, d) / std::max(Dot(d, d), 1e-30), 0.0, 1.0);
    closest = std::min(closest, Norm(a + d * t));
  }
  double speedAfter = NAN;
  for (const Sample& s : samples) {
    if (s.mjd > windows[1].second) speedAfter = Norm(s.v);
  }
  char figures[200];
  std::snprintf(figures, sizeof figures,
                "closest approach %.1f m, relative speed after the arrival burn %.3f m/s, "
                "distance then %.1f m",
                closest, speedAfter, Norm(samples.back().r));
  Report("rendezvous", figures);
  EXPECT_LT(closest, 1000) << plan.output;
  EXPECT_LT(speedAfter, 1.0) << plan.output;
}

}  // namespace
