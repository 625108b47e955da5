// The simhost executable end to end: the run sequence as the log shows it,
// scenario round trips, bad and missing files, the root's lock.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/shell/session/ScenarioFile.h"
#include "testkit/SimProcess.h"
#include "tests/simhost/SimhostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using burnwise::test::SimProcess;
using burnwise::test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using simhost::testing::AddTestModule;
using simhost::testing::ModuleLines;
using simhost::testing::ReadFile;
using simhost::testing::WriteFile;

std::string DefaultScenario() {
  return ReadFile(fs::path(burnwise::test::RequiredEnv("BURNWISE_SIM_ROOT")) / "Scenarios" /
                  "default.scn");
}

// The default world plus a block for the test module: a long line, a bare
// key, a value ending in a blank.
const std::vector<std::string> kBlock = {"LONG " + std::string(3000, 'q'), "EMPTY",
                                         "TARGETS \"a\" \"b\" "};

std::string ScenarioWithBlock() {
  std::string text = DefaultScenario() + "BEGIN_TestModule\n";
  for (const auto& l : kBlock) text += "  " + l + "\n";
  return text + "END\n";
}

TEST(SimhostRun, TheRunSequenceIsTheHosts) {
  TempDir dir;
  const fs::path scenario = dir.Path() / "in.scn";
  const fs::path saved = dir.Path() / "out.scn";
  WriteFile(scenario, ScenarioWithBlock());
  SimProcess::Options o;
  o.prepare = [](const fs::path& root) {
    AddTestModule(root);
    WriteFile(root / "Modules" / "Plugin" / "Broken.so", "this is no library");
  };
  o.args = {"--fast", "--scenario", scenario.string(), "--save", saved.string()};
  SimProcess sim(o);
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  sim.Send("step 5");
  ASSERT_TRUE(sim.WaitForOutput("^step 5: "));
  EXPECT_EQ(sim.Stop(), 0);

  const auto log = sim.LogLines();
  EXPECT_THAT(ModuleLines(log),
              ElementsAre("InitModule 1", "opcLoadState 3 lines", "opcOpenRenderViewport",
                          "simulation start", "first pre-step", "opcSaveState 3 lines",
                          "simulation end", "module object deleted", "ExitModule same instance"));
  // The file that is no library: one line, and the run went on.
  size_t broken = 0;
  for (const auto& l : log) broken += l.find("cannot load module Broken") != std::string::npos;
  EXPECT_EQ(broken, 1u);

  const auto data = simhost::ReadScenarioFile(saved.string(), {});
  ASSERT_TRUE(data.has_value());
  // Every loaded module with a save entry point has its block; ours is as read.
  const simhost::ScenarioBlock* ours = nullptr;
  for (const auto& b : data->moduleBlocks) {
    if (b.module == "TestModule") ours = &b;
  }
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours->lines, kBlock);
}

// Saved, loaded, saved again: the same world.
TEST(SimhostRun, ASavedWorldLoadsBackToTheSameWorld) {
  TempDir dir;
  const fs::path first = dir.Path() / "first.scn";
  const fs::path second = dir.Path() / "second.scn";
  const fs::path start = dir.Path() / "start.scn";
  std::string text = DefaultScenario();
  const std::string still = "  AVEL 0 0 0\n  PROPELLANT 10000\n";
  ASSERT_NE(text.find(still), std::string::npos);
  text.replace(text.find(still), still.size(),
               "  AVEL 0.001 -0.002 0.0005\n  PROPELLANT 10000\n  THLEVEL 0 0.5\n");
  WriteFile(start, text);
  std::map<std::string, std::string> before, after;
  {
    SimProcess sim({"--fast", "--scenario", start.string()});
    ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
    // Away from the start: a turning vessel burning at half thrust, warp 10.
    for (const char* l : {"warp 10", "step 100"}) sim.Send(l);
    sim.Send("save " + first.string());
    ASSERT_TRUE(sim.WaitForOutput("^saved: "));
    before = sim.Status();
    EXPECT_EQ(sim.Stop(), 0);
  }
  {
    SimProcess sim({"--fast", "--scenario", first.string(), "--save", second.string()});
    ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
    after = sim.Status();
    EXPECT_EQ(sim.Stop(), 0);
  }
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  ASSERT_NE(before["propellant"], "10000 kg");  // it did burn
  for (const char* key : {"focus", "class", "ref", "vessels", "mjd", "propellant", "group0"}) {
    EXPECT_EQ(before[key], after[key]) << key;
  }
  auto numbers = [](const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text);
    for (double x; in >> x;) v.push_back(x);
    return v;
  };
  for (const char* key : {"rpos", "rvel", "rot", "avel", "a", "e"}) {
    const auto b = numbers(before[key]), a = numbers(after[key]);
    ASSERT_EQ(a.size(), b.size()) << key;
    for (size_t k = 0; k < a.size(); ++k) {
      EXPECT_NEAR(a[k], b[k], 1e-9 * std::max(1.0, std::fabs(b[k]))) << key << '[' << k << ']';
    }
  }
  // The second save reads as the first: same vessels, joins and blocks.
  const auto d1 = simhost::ReadScenarioFile(first.string(), {});
  const auto d2 = simhost::ReadScenarioFile(second.string(), {});
  ASSERT_TRUE(d1 && d2);
  ASSERT_EQ(d1->vessels.size(), 2u);
  ASSERT_EQ(d2->vessels.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(d1->vessels[i].name, d2->vessels[i].name);
    EXPECT_EQ(d1->vessels[i].className, d2->vessels[i].className);
    ASSERT_EQ(d1->vessels[i].docks.size(), d2->vessels[i].docks.size());
  }
  ASSERT_EQ(d1->vessels[0].docks.size(), 1u);
  EXPECT_EQ(d1->vessels[0].docks[0].other, "Cargo");
  EXPECT_EQ(d1->system, d2->system);
}

// A missing scenario, system, class or script file: a message naming it
// and exit code 2, before any module runs.
TEST(SimhostRun, MissingFilesEndTheRunWithCodeTwo) {
  struct Case {
    const char* name;
    std::string scenarioText;  // empty: no scenario file at all
    const char* message;
  };
  std::string noSystem = DefaultScenario();
  noSystem.replace(noSystem.find("Sol.sys"), 7, "Nowhere.sys");
  std::string noClass = DefaultScenario();
  noClass.replace(noClass.find("CLASS CargoPod"), 14, "CLASS Ghost");
  const Case cases[] = {
      {"scenario", "", "cannot read scenario"},
      {"script", DefaultScenario(), "cannot read script"},
      {"system", noSystem, "missing system file"},
      {"class", noClass, "missing class file"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path scenario = dir.Path() / "case.scn";
    if (!c.scenarioText.empty()) WriteFile(scenario, c.scenarioText);
    SimProcess::Options o;
    o.prepare = AddTestModule;
    o.args = {"--fast", "--scenario", scenario.string()};
    if (std::string(c.name) == "script") {
      o.args.push_back("--script");
      o.args.push_back((dir.Path() / "absent.txt").string());
    }
    SimProcess sim(o);
    EXPECT_EQ(sim.Wait(), 2) << c.name;
    EXPECT_TRUE(sim.WaitForError(c.message)) << c.name;
    EXPECT_TRUE(ModuleLines(sim.LogLines()).empty()) << c.name;
    EXPECT_FALSE(sim.WaitForOutput("^simhost ready$", std::chrono::milliseconds(0))) << c.name;
  }
}

TEST(SimhostRun, ABadScenarioLineIsLoggedWithFileAndLineAndTheRestLoads) {
  TempDir dir;
  const fs::path scenario = dir.Path() / "bad.scn";
  std::string text = DefaultScenario();
  // Count the line numbers the bad lines get.
  const size_t at = text.find("  PROPELLANT 10000\n");
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "  RPOS 1 2\n  WOBBLE 3\n");
  const int firstBad = int(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
  WriteFile(scenario, text);
  SimProcess sim({"--fast", "--scenario", scenario.string()});
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  const auto status = sim.Status();
  EXPECT_EQ(status.at("vessels"), "2");
  EXPECT_EQ(status.at("propellant"), "10000 kg");  // the line after the bad ones
  EXPECT_EQ(status.at("rpos"), "6671000 0 0 m");   // the good RPOS before them
  EXPECT_EQ(sim.Stop(), 0);
  const std::string prefix = scenario.string() + ":";
  EXPECT_TRUE(sim.WaitForLog("^" + prefix + std::to_string(firstBad) + ": bad value for RPOS"));
  EXPECT_TRUE(sim.WaitForLog("^" + prefix + std::to_string(firstBad + 1) +
                             ": unknown vessel item \"WOBBLE\""));
}

}  // namespace

namespace {

// A second simhost on a root that a running one uses is refused with one
// line naming the holder, before it writes anything there: the first one's
// log stays whole. Once the first has ended, however it ended, the root is
// free again.
TEST(SimhostRun, ASecondSimhostOnTheSameRootIsRefused) {
  enum class End { kQuit, kKilled };
  for (const End end : {End::kQuit, End::kKilled}) {
    SimProcess first({"--fast", "--modules", "none"});
    ASSERT_TRUE(first.WaitForOutput("^simhost ready$"));
    const std::string root = first.Root().string();
    SimProcess::Options o;
    o.passRoot = false;
    o.args = {"--root", root, "--fast", "--modules", "none"};
    SimProcess second(o);
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.Errors(), std::vector<std::string>{
                                   "simhost: the simulator root " + root +
                                   " is in use by simhost process " + std::to_string(first.Pid()) +
                                   "; quit that one, or give this run a root of its own: "
                                   "--root DIR, a copy of " +
                                   root});
    EXPECT_TRUE(second.Output().empty());

    ASSERT_TRUE(first.Send("step 3"));
    ASSERT_TRUE(first.WaitForOutput("^step 3: "));
    const std::string log = ReadFile(first.LogPath());
    EXPECT_EQ(log.find('\0'), std::string::npos);
    EXPECT_THAT(log, ::testing::StartsWith("simhost: root " + root + "\n"));
    if (end == End::kQuit) {
      EXPECT_EQ(first.Stop(), 0);
    } else {
      ASSERT_EQ(::kill(first.Pid(), SIGKILL), 0);
      EXPECT_EQ(first.Wait(), 128 + SIGKILL);
    }
    SimProcess third(o);
    EXPECT_TRUE(third.WaitForOutput("^simhost ready$")) << int(end);
    EXPECT_EQ(third.Stop(), 0);
  }
}

}  // namespace
