// The sample planning program end to end: simhost with both modules and the
// program as the build installs it. "cmd Burnwise" shows its window in a
// host dialog, a line typed into the window plans a prograde burn over the
// link, and the plan read back with "04" is the burn the rocket equation
// gives for the vessel's "02" data. Started on its own, the program takes
// the command as its arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <regex>
#include <string>

#include "testkit/LinkClient.h"
#include "testkit/ProgramRun.h"
#include "testkit/SimProcess.h"

namespace burnwise::test {
namespace {

// The value of the first element NAME in a document, as a number.
double Number(const std::string& xml, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(xml, m, std::regex("<" + name + ">([^<]*)</" + name + ">"))) return NAN;
  return std::stod(m[1]);
}

struct Planner {
  std::string window, dialog, text;
};

class SamplePlanner : public ::testing::Test {
 protected:
  SamplePlanner()
      : port_(FreeTcpPort()),
        sim_(SimProcess::Options{{"--modules", "Burnwise,BurnwiseDlg"},
                                 {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port_)},
                                  // The managed runtime is never shut down.
                                  {"ASAN_OPTIONS", "detect_leaks=0"}},
                                 {}}) {}
  void SetUp() override { ASSERT_TRUE(sim_.WaitForOutput("^simhost ready$", 20s)); }

  // Sends a console line and waits for a line of its answer.
  void Console(const std::string& line, const std::string& answer) {
    const size_t from = sim_.Output().size();
    ASSERT_TRUE(sim_.Send(line));
    ASSERT_TRUE(sim_.WaitForOutput(answer, 20s, from)) << line;
  }

  // The planner's window as "windows" lists it, with the dialog that hosts it.
  std::optional<Planner> FindPlanner() {
    const size_t from = sim_.Output().size();
    if (!sim_.Send("windows") || !sim_.WaitForOutput("^windows: \\d+$", 20s, from)) return {};
    static const std::regex window(
        R"re(^window (0x[0-9a-f]+) parent (0x[0-9a-f]+) class BurnwisePlanner .* visible 1 text "(.*)"$)re");
    const auto lines = sim_.Output();
    for (size_t i = from; i < lines.size(); ++i) {
      std::smatch m;
      if (!std::regex_match(lines[i], m, window)) continue;
      const std::regex dialog("^window " + m[2].str() +
                              R"( parent 0x0 class #32770 .* visible 1 )");
      for (size_t k = from; k < lines.size(); ++k) {
        if (std::regex_search(lines[k], dialog)) return Planner{m[1], m[2], m[3]};
      }
    }
    return {};
  }

  std::string Request(const std::string& code) {
    LinkClient link;
    if (!link.Open(port_, 20s)) return "";
    return link.Request(code, 20s).value_or("");
  }

  double Mjd() { return std::stod(sim_.Status()["mjd"]); }

  int port_;
  SimProcess sim_;
};

TEST_F(SamplePlanner, ATypedLineUploadsAProgradeBurnSizedFromTheVessel) {
  Console("cmd Burnwise", "^cmd: Burnwise done$");
  const auto planner = FindPlanner();
  ASSERT_TRUE(planner) << "no planner window in a dialog";
  EXPECT_EQ(planner->text, "Burnwise planner: type burn DELTAV [LEAD]");

  const double before = Mjd();
  Console("type " + planner->window + " burn 100", "^BurnwiseApp: (uploaded|failed|no link)");
  const double after = Mjd();
  const std::string vessel = Request("02");
  const std::string plan = Request("04");
  ASSERT_EQ(plan.rfind("04", 0), 0u) << plan;
  const std::regex one("<ManeuverData>");
  ASSERT_EQ(
      std::distance(std::sregex_iterator(plan.begin(), plan.end(), one), std::sregex_iterator()), 1)
      << plan;
  EXPECT_NE(plan.find("<refBodyName>Earth</refBodyName>"), std::string::npos) << plan;
  EXPECT_EQ(Number(plan, "x"), 0.0);
  EXPECT_EQ(Number(plan, "y"), 1.0);
  EXPECT_EQ(Number(plan, "z"), 0.0);
  EXPECT_EQ(Number(plan, "deltaV"), 100.0);

  // The rocket equation with what "02" reports (nothing has burnt yet).
  const double m0 = Number(vessel, "emptyMass") + Number(vessel, "fuelMass");
  const double isp = Number(vessel, "mainEngineISP");
  const double seconds = m0 * -std::expm1(-100.0 / isp) * isp / Number(vessel, "mainEngineThrust");
  const double start = Number(plan, "mjdStart"), end = Number(plan, "mjdEnd");
  EXPECT_NEAR((end - start) * 86400.0, seconds, 1e-6 * seconds);
  // 600 s after the vessel's epoch, which lies between the two looks.
  EXPECT_GE((start - before) * 86400.0, 600.0 - 1e-3);
  EXPECT_LE((start - after) * 86400.0, 600.0 + 1e-3);

  const auto shown = FindPlanner();
  ASSERT_TRUE(shown);
  EXPECT_EQ(
      shown->text.rfind("Burnwise planner: uploaded 100 m/s prograde about Earth for Explorer", 0),
      0u)
      << shown->text;
  EXPECT_EQ(sim_.Stop(), 0);
}

TEST_F(SamplePlanner, WhatItCannotPlanLeavesThePlanAndTheDialogComesBack) {
  Console("cmd Burnwise", "^cmd: Burnwise done$");
  auto planner = FindPlanner();
  ASSERT_TRUE(planner);
  Console("type " + planner->window + " burn 20 300", "^BurnwiseApp: uploaded ");
  const std::string stored = Request("04");

  Console("type " + planner->window + " burn 1e6", "^BurnwiseApp: refused: ");
  Console("type " + planner->window + " fly", "^BurnwiseApp: not a command: \"fly\"");
  EXPECT_EQ(Request("04"), stored);

  // The dialog's close button closes it with the window in it; the command
  // opens both again, the window new.
  Console("window close " + planner->dialog, "^window close " + planner->dialog + " done$");
  EXPECT_FALSE(FindPlanner());
  Console("cmd Burnwise", "^cmd: Burnwise done$");
  const auto again = FindPlanner();
  ASSERT_TRUE(again);
  EXPECT_NE(again->window, planner->window);
  EXPECT_EQ(sim_.Stop(), 0);
}

// The program started on its own takes the command as its arguments.
TEST(SamplePlannerAlone, TheCommandIsItsArgumentsAndTheExitCodeSaysHowItWent) {
  const int port = FreeTcpPort();
  SimProcess sim({"--modules", "Burnwise"},
                 {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port)}});
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$", 20s));
  const std::string app = (sim.Root() / "Burnwise" / "BurnwiseApp.exe").string();
  const struct {
    std::string env, args;
    int code;
  } cases[] = {
      {"BURNWISE_LISTEN=" + std::to_string(port), "burn 50 300", 0},
      {"BURNWISE_LISTEN=127.0.0.1:" + std::to_string(port), "burn 1e6", 1},
      {"BURNWISE_LISTEN=" + std::to_string(FreeTcpPort()), "burn 50", 1},
      {"BURNWISE_LISTEN=no:such:port", "burn 50", 1},
      {"", "", 2},
      {"", "burn fast", 2},
  };
  for (const auto& c : cases) {
    const ProgramRun run =
        RunCommand("env -u BURNWISE_LISTEN " + c.env + " mono " + app + " " + c.args);
    EXPECT_EQ(run.code, c.code) << c.env << " " << c.args;
  }
  LinkClient link;
  ASSERT_TRUE(link.Open(port, 20s)) << link.LastError();
  const std::string plan = link.Request("04", 20s).value_or("");
  EXPECT_EQ(Number(plan, "deltaV"), 50.0) << plan;
  EXPECT_EQ(sim.Stop(), 0);
}

}  // namespace
}  // namespace burnwise::test
