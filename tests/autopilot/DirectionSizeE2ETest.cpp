// A prograde burn written at any size, flown on the simhost executable as
// a pilot flies it: the plan through the link, auto attitude and autoburn
// switched on at the display, warp 10, the nose starting along the orbit
// normal (ROT 1 0 0 0 0 -1 0 1 0). Every size raises the orbit as the unit
// direction does; the zero vector is neither turned to nor burnt.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "testkit/LinkClient.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

// The window: 10 minutes after the scenario's MJD 55000, 40 s long.
constexpr char kStart[] = "55000.0069444444";
constexpr char kEnd[] = "55000.0074074074";

// The default scenario with the Explorer's nose along the orbit normal.
void WriteTurnedScenario(const std::filesystem::path& root) {
  std::ifstream in(root / "Scenarios" / "default.scn");
  std::stringstream text;
  text << in.rdbuf();
  std::string scenario = text.str();
  const std::string upright = "  ROT 1 0 0 0 1 0 0 0 1\n";
  const auto at = scenario.find(upright);
  if (at != std::string::npos) scenario.replace(at, upright.size(), "  ROT 1 0 0 0 0 -1 0 1 0\n");
  std::ofstream(root / "Scenarios" / "turned.scn") << scenario;
}

struct Flight {
  double semiMajorAxis = 0;  // m, after the burn
  double propellant = 0;     // kg, after the burn
  bool flown = false;        // every step of the session answered
  int keptOffLines = 0;      // log lines that say the engine was kept off
  std::string errors;        // the session's last lines when not
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  const std::size_t from = lines.size() > 20 ? lines.size() - 20 : 0;
  for (std::size_t i = from; i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

Flight Fly(const std::string& y) {
  const int port = FreeTcpPort();
  SimProcess sim(
      SimProcess::Options{{"--fast", "--modules", "Burnwise", "--scenario", "turned.scn"},
                          {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port)}},
                          WriteTurnedScenario,
                          true});
  Flight flight;
  const auto fail = [&] {
    flight.errors = Joined(sim.Output()) + Joined(sim.Errors()) + Joined(sim.LogLines());
    return flight;
  };
  if (!sim.WaitForOutput("^simhost ready$", 30s)) return fail();
  LinkClient client;
  if (!client.Open(port, 20s)) return fail();
  const std::string plan =
      std::string("03<ArrayOfManeuverData><ManeuverData><mjdStart>") + kStart +
      "</mjdStart><mjdEnd>" + kEnd +
      "</mjdEnd><refBodyName>Earth</refBodyName><thrustDir><x>0</x><y>" + y +
      "</y><z>0</z></thrustDir><deltaV>100</deltaV></ManeuverData></ArrayOfManeuverData>";
  // The vessel the autopilot flies is the one the planner asked about.
  // The host steps only on commands: the answers come in a step.
  if (!client.Send("02") || !client.Send(plan) || !client.Send("04")) return fail();
  const auto step = [&](const std::string& line, const std::string& answer) {
    const std::size_t from = sim.Output().size();
    return sim.Send(line) && sim.WaitForOutput(answer, 120s, from).has_value();
  };
  // A request may reach the host after a step: step until both are answered.
  int answered = 0;
  for (int i = 0; i < 1000 && answered < 2; ++i) {
    if (!step("step 1", "^step 1: ")) return fail();
    answered += client.ReadMessage(20ms).has_value();
  }
  if (answered < 2) return fail();
  const std::pair<const char*, const char*> switches[] = {{"mfd open Burnwise", "^mfd open: "},
                                                          {"mfd press 1", "^mfd press 1: AA: "},
                                                          {"mfd press 0", "^mfd press 0: AB: "},
                                                          {"warp 10", "^warp: "}};
  for (const auto& [line, answer] : switches) {
    if (!step(line, answer)) return fail();
  }
  if (!step("run 700", "^run 700: ")) return fail();
  const auto status = sim.Status();
  if (!status.count("a") || !status.count("propellant")) return fail();
  flight.semiMajorAxis = std::stod(status.at("a"));
  flight.propellant = std::stod(status.at("propellant"));
  for (const std::string& line : sim.LogLines()) {
    flight.keptOffLines += line.find("main engine kept off") != std::string::npos;
  }
  flight.flown = true;
  return flight;
}

TEST(DirectionSizeE2E, EverySizeFliesAsTheUnitDirectionAndZeroIsNotBurnt) {
  const Flight unit = Fly("1");
  ASSERT_TRUE(unit.flown) << unit.errors;
  EXPECT_GT(unit.semiMajorAxis, 6.671e6 + 1e5) << "the unit burn should raise the orbit";
  for (const char* y : {"1e-300", "1e-170", "1e-160", "1e153", "1e155", "1e300"}) {
    const Flight f = Fly(y);
    ASSERT_TRUE(f.flown) << y << "\n" << f.errors;
    EXPECT_NEAR(f.semiMajorAxis, unit.semiMajorAxis, 1e-3 * unit.semiMajorAxis) << y;
    EXPECT_NEAR(f.propellant, unit.propellant, 1.0) << y;
  }
  const Flight zero = Fly("0");
  ASSERT_TRUE(zero.flown) << zero.errors;
  EXPECT_EQ(zero.propellant, 10000.0) << "the main engine burnt for a direction of zero";
  EXPECT_NEAR(zero.semiMajorAxis, 6.671e6, 10.0);
  EXPECT_EQ(zero.keptOffLines, 1);
}

}  // namespace
}  // namespace burnwise::test
