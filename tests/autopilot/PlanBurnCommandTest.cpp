// "burnwise-client plan burn" against simhost running the module: the
// window it uploads gives the asked delta-v by the rocket equation with the
// masses and engines the vessel reported, and what it cannot fly is refused
// without touching the stored plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "testkit/ProgramRun.h"
#include "testkit/SimProcess.h"

namespace {

using burnwise::test::BinDir;
using burnwise::test::FreeTcpPort;
using burnwise::test::ProgramRun;
using burnwise::test::RunCommand;
using burnwise::test::SimProcess;
using burnwise::test::Streams;

std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// The console's last lines, for a failure.
std::string Tail(const SimProcess& sim) {
  const auto lines = sim.Output();
  std::string text;
  for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i) {
    text += lines[i] + "\n";
  }
  return text;
}

struct ClientRun {
  int exitCode = -1;
  std::string output;
  std::map<std::string, std::string> fields;  // its "key: value" lines
};

class PlanBurnCommandTest : public ::testing::Test {
 protected:
  PlanBurnCommandTest()
      : port_(FreeTcpPort()),
        sim_({"--modules", "Burnwise"},
             {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port_)}}) {}

  ClientRun Client(const std::string& args) {
    const std::string cmd = (BinDir() / "burnwise-client").string() + " --port " +
                            std::to_string(port_) + " --timeout 20 --wait 20 " + args;
    const ProgramRun ran = RunCommand(cmd, Streams::kMerged);
    ClientRun run;
    run.exitCode = ran.code;
    run.output = ran.out;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
      const auto colon = line.find(": ");
      if (colon != std::string::npos) run.fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return run;
  }

  static double Num(const ClientRun& run, const std::string& key) {
    const auto it = run.fields.find(key);
    return it == run.fields.end() ? NAN : std::stod(it->second);
  }

  // Delta-v of burning the window with the reported numbers.
  static double WindowDeltaV(const ClientRun& run, double seconds) {
    const double m0 = Num(run, "emptyMass") + Num(run, "fuelMass");
    const double isp = Num(run, "mainEngineISP");
    return isp * std::log(m0 / (m0 - Num(run, "mainEngineThrust") / isp * seconds));
  }

  int port_;
  SimProcess sim_;
};

TEST_F(PlanBurnCommandTest, UploadsAWindowThatGivesTheDeltaV) {
  const double nowMjd = std::stod(sim_.Status()["mjd"]);
  const ClientRun run = Client("plan burn --dir prograde --dv 100 --in 600");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const double start = Num(run, "mjdStart"), end = Num(run, "mjdEnd");
  EXPECT_NEAR((start - nowMjd) * 86400.0, 600.0, 5.0);  // the client ran in real time
  EXPECT_NEAR(WindowDeltaV(run, (end - start) * 86400.0), 100.0, 1e-3);
  EXPECT_EQ(run.fields.at("refBody"), "Earth");
  // The read-back is the module's own plan: the one maneuver, as stored.
  EXPECT_NE(run.output.find("<refBodyName>Earth</refBodyName>"), std::string::npos) << run.output;
  EXPECT_EQ(Trimmed(Client("plan get").output),
            Trimmed(run.output.substr(run.output.find("<ArrayOfManeuverData"))));
}

TEST_F(PlanBurnCommandTest, CentredPutsHalfTheDeltaVBeforeTheTime) {
  const ClientRun run = Client("plan burn --dir 1,1,0 --dv 300 --at 55000.01 --centred");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const double before = (55000.01 - Num(run, "mjdStart")) * 86400.0;
  EXPECT_NEAR(WindowDeltaV(run, before), 150.0, 1e-2);
  EXPECT_NE(run.output.find("<x>7.0710678118654"), std::string::npos) << run.output;
}

TEST_F(PlanBurnCommandTest, RefusesWithOneLineAndKeepsThePlan) {
  ASSERT_EQ(Client("plan burn --dir prograde --dv 50 --in 600").exitCode, 0);
  const std::string stored = Client("plan get").output;

  const ClientRun tooMuch = Client("plan burn --dir prograde --dv 100000 --in 600");
  EXPECT_EQ(tooMuch.exitCode, 1);
  EXPECT_NE(tooMuch.output.find("refused"), std::string::npos) << tooMuch.output;
  EXPECT_EQ(std::count(tooMuch.output.begin(), tooMuch.output.end(), '\n'), 1) << tooMuch.output;

  // The docked cargo pod has no engines of its own.
  ASSERT_TRUE(sim_.Send("focus Cargo"));
  // The console takes the line on its own thread: the client must not ask
  // for the focus vessel before the change is made.
  ASSERT_TRUE(sim_.WaitForOutput("^focus: Cargo$"));
  const ClientRun noEngine = Client("plan burn --dir prograde --dv 10 --in 600");
  EXPECT_EQ(noEngine.exitCode, 1);
  EXPECT_NE(noEngine.output.find("no main-engine thrust"), std::string::npos) << noEngine.output;

  EXPECT_EQ(Client("plan burn --dir sideways --dv 10 --in 600").exitCode, 2);
  EXPECT_EQ(Client("plan get").output, stored);
}

// What the module's snapshot and body tree say rules out a burn: a body the
// tree lacks, a start already past, more propellant than the tank holds
// (sized with the two engines' joint exhaust velocity, 3231 m/s, not the
// first engine's 3500).
TEST_F(PlanBurnCommandTest, RefusesWhatTheSimulationRulesOut) {
  ASSERT_EQ(Client("plan burn --dir prograde --dv 50 --in 600").exitCode, 0);
  const std::string stored = Client("plan get").output;
  const double nowMjd = std::stod(sim_.Status()["mjd"]);

  const ClientRun noBody = Client("plan burn --dir prograde --dv 10 --in 600 --ref Vulcan");
  EXPECT_EQ(noBody.exitCode, 1);
  EXPECT_NE(noBody.output.find("no body \"Vulcan\""), std::string::npos) << noBody.output;
  EXPECT_NE(noBody.output.find("Earth"), std::string::npos) << noBody.output;
  EXPECT_NE(noBody.output.find("Moon"), std::string::npos) << noBody.output;

  char past[64];
  std::snprintf(past, sizeof past, "%.8f", nowMjd - 0.01);
  const ClientRun late = Client(std::string("plan burn --dir prograde --dv 10 --at ") + past);
  EXPECT_EQ(late.exitCode, 1);
  EXPECT_NE(late.output.find("before the vessel's date"), std::string::npos) << late.output;
  const ClientRun centred = Client("plan burn --dir prograde --dv 1000 --in 10 --centred");
  EXPECT_EQ(centred.exitCode, 1);
  EXPECT_NE(centred.output.find("before the vessel's date"), std::string::npos) << centred.output;

  // Without the pod: 3231 ln(24000 / 14000) = 1741 m/s is all the tank gives.
  ASSERT_TRUE(sim_.Send("delete Cargo"));
  const ClientRun dry = Client("plan burn --dir prograde --dv 1800 --in 600");
  EXPECT_EQ(dry.exitCode, 1);
  EXPECT_NE(dry.output.find("needs"), std::string::npos) << dry.output;
  EXPECT_EQ(Client("plan get").output, stored);
  const ClientRun fits = Client("plan burn --dir prograde --dv 1700 --in 600");
  EXPECT_EQ(fits.exitCode, 0) << fits.output;
  EXPECT_NEAR(Num(fits, "mainEngineISP"), 60000.0 / (30000.0 / 3500 + 30000.0 / 3000), 1e-6);
}

}  // namespace

// A plan that arrives by "plan put", or by a bare upload after "plan clear",
// is flown: both bind the focus vessel first, as "plan burn" does, and the
// module flies a plan only for a vessel it has bound.
TEST_F(PlanBurnCommandTest, PlanPutAndPlanClearBindTheFocusVessel) {
  struct Case {
    const char* name;
    bool clearThenRaw;  // "plan clear", then the document by "raw 03"
  };
  for (const Case c : {Case{"plan put", false}, Case{"plan clear, raw 03", true}}) {
    SCOPED_TRACE(c.name);
    // A host of its own: nothing bound before the case's commands.
    port_ = FreeTcpPort();
    SimProcess sim({"--modules", "Burnwise"},
                   {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port_)}});
    const double nowMjd = std::stod(sim.Status()["mjd"]);
    const double start = nowMjd + 30.0 / 86400.0, end = start + 2.0 / 86400.0;
    char window[200];
    std::snprintf(window, sizeof window, "<mjdStart>%.10f</mjdStart><mjdEnd>%.10f</mjdEnd>", start,
                  end);
    const std::string document = std::string("<ArrayOfManeuverData><ManeuverData>") + window +
                                 "<refBodyName>Earth</refBodyName><thrustDir><x>0</x><y>1</y>"
                                 "<z>0</z></thrustDir><deltaV>1</deltaV></ManeuverData>"
                                 "</ArrayOfManeuverData>";
    burnwise::test::TempDir dir;
    const auto file = dir.Path() / "plan.xml";
    std::ofstream(file) << document;
    if (c.clearThenRaw) {
      ASSERT_EQ(Client("plan clear").exitCode, 0);
      ASSERT_EQ(Client("raw 03 '" + document + "'").exitCode, 0);
    } else {
      ASSERT_EQ(Client("plan put " + file.string()).exitCode, 0);
    }
    ASSERT_TRUE(sim.Send("mfd open Burnwise"));
    ASSERT_TRUE(sim.Send("mfd press 0"));  // AB
    char until[64];
    std::snprintf(until, sizeof until, "until %.10f", end + 5.0 / 86400.0);
    ASSERT_TRUE(sim.Send(until));
    auto tail = [&] { return Tail(sim); };
    ASSERT_TRUE(sim.WaitForOutput("^until [0-9.]+: ")) << tail();
    auto seen = [&](const std::string& text) {
      const auto now = sim.Output();
      return std::any_of(now.begin(), now.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(seen("Explorer: main engine (group 0) on")) << tail();
    EXPECT_TRUE(seen("Explorer: main engine (group 0) off")) << tail();
  }
}

// The pilot's 10000 an hour before a burn 90 degrees off: the module
// brings it down while the turn would not fit and gives back as much as
// the clock allows once lined up; the console shows each change with the
// module's reason next to the host's event.
TEST_F(PlanBurnCommandTest, TheConsoleSaysWhyTheModuleChangedTheWarp) {
  ASSERT_EQ(Client("plan burn --dir normal --dv 100 --in 3600").exitCode, 0);
  for (const char* line : {"mfd open Burnwise", "mfd press 1", "warp 10000", "run 2000"}) {
    ASSERT_TRUE(sim_.Send(line));
  }
  auto tail = [&] { return Tail(sim_); };
  ASSERT_TRUE(sim_.WaitForOutput("^run 2000: ")) << tail();
  const std::regex lowered(
      "^log: Burnwise: time acceleration 10000 -> 10: turning [0-9]+ deg needs [0-9]+ s at "
      "warp 10$");
  const std::regex back(
      "^log: Burnwise: time acceleration 10 -> 1000: lined up, back to 1000, the most with the "
      "burn starts within 10000 s \\(the pilot's 10000\\)$");
  const auto lines = sim_.Output();
  auto at = [&](const std::regex& r) {
    return std::find_if(lines.begin(), lines.end(),
                        [&](const std::string& l) { return std::regex_match(l, r); });
  };
  const auto down = at(lowered), up = at(back);
  ASSERT_NE(down, lines.end()) << tail();
  ASSERT_NE(up, lines.end()) << tail();
  EXPECT_LT(down, up);
  // The host's own event for each follows the module's reason.
  EXPECT_TRUE(std::regex_match(*std::next(down),
                               std::regex("^event [0-9.]+ s: time acceleration 10000 -> 10 by a "
                                          "module$")))
      << *std::next(down);
  EXPECT_TRUE(std::regex_match(*std::next(up),
                               std::regex("^event [0-9.]+ s: time acceleration 10 -> 1000 by a "
                                          "module$")))
      << *std::next(up);
}
