// The simhost console: wrong commands, MFD commands, status, real-time
// stepping while the console waits, scripts and telemetry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/simhost/SimhostTestSupport.h"
#include "tests/support/SimProcess.h"

namespace {

namespace fs = std::filesystem;
using burnwise::test::PollUntil;
using burnwise::test::ReadLines;
using burnwise::test::SimProcess;
using burnwise::test::TempDir;
using ::testing::HasSubstr;

using simhost::testing::AddTestModule;
using simhost::testing::Picture;

SimProcess::Options WithTestModule(std::vector<std::string> args) {
  SimProcess::Options o;
  o.prepare = AddTestModule;
  o.args = std::move(args);
  return o;
}

// Each wrong command is answered by exactly one "error:" line, and the
// session goes on (the next command still works).
TEST(Console, AWrongCommandGetsOneLineAndTheSessionGoesOn) {
  const char* const kWrong[] = {
      "bogus",
      "step x",
      "step 0",
      "step -3",
      "run",
      "run -1",
      "until 1000",
      "until soon",
      "warp 0",
      "warp many",
      "focus Nobody",
      "delete Nobody",
      "save",
      "sleep -5",
      "mfd",
      "mfd press 1",
      "mfd open NoSuchMode",
      "mfd press 99",
      "mfd png",
      "mfd buttons",
  };
  SimProcess sim(WithTestModule({"--fast", "--modules", "TestModule"}));
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  for (const char* line : kWrong) {
    const size_t from = sim.Output().size();
    ASSERT_TRUE(sim.Send(line));
    ASSERT_TRUE(sim.Send("step 1"));
    ASSERT_TRUE(sim.WaitForOutput("^step 1: ", std::chrono::seconds(10), from)) << line;
    const auto out = sim.Output();
    std::vector<std::string> answer(out.begin() + long(from), out.end() - 1);
    ASSERT_EQ(answer.size(), 1u) << line;
    EXPECT_THAT(answer[0], ::testing::StartsWith("error: ")) << line;
  }
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(Console, MfdCommandsOpenPressListAndPicture) {
  TempDir dir;
  const std::string png = (dir.Path() / "mfd.png").string();
  SimProcess sim(WithTestModule({"--fast", "--modules", "TestModule"}));
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  sim.Send("mfd open TestLines");
  EXPECT_TRUE(sim.WaitForOutput("^mfd open: TestLines$"));
  sim.Send("mfd buttons");
  EXPECT_TRUE(sim.WaitForOutput("^buttons: 2$"));
  const auto out = sim.Output();
  EXPECT_NE(std::find(out.begin(), out.end(), "button 0: ONE"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "button 1: TWO"), out.end());
  sim.Send("mfd press 1");
  EXPECT_TRUE(sim.WaitForOutput("^mfd press 1: consumed$"));
  sim.Send("mfd press 5");
  EXPECT_TRUE(sim.WaitForOutput("^mfd press 5: ignored$"));
  sim.Send("mfd png " + png);
  ASSERT_TRUE(sim.WaitForOutput("^mfd png: "));
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_TRUE(sim.WaitForLog("^TestModule: mfd opened 400x400 with vessel$"));
  EXPECT_TRUE(sim.WaitForLog("^TestModule: button 1 event 1$"));
  Picture pic(png);
  ASSERT_TRUE(pic.Ok());
  EXPECT_EQ(pic.Rgb(50, 100), 0x00FF00u);  // the mode's line
  EXPECT_EQ(pic.Rgb(50, 102), 0u);
}

TEST(Console, StatusGivesStableKeys) {
  SimProcess sim({"--fast", "--modules", "none"});
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  auto status = sim.Status();
  for (const char* key :
       {"mjd",         "simt",   "step",     "warp", "dt",   "focus",      "class",  "ref",
        "rpos",        "rvel",   "altitude", "a",    "e",    "i",          "lan",    "argpe",
        "trueanomaly", "period", "rot",      "avel", "mass", "propellant", "group0", "group8"}) {
    EXPECT_EQ(status.count(key), 1u) << key;
  }
  EXPECT_EQ(status["focus"], "Explorer");
  EXPECT_EQ(status["ref"], "Earth");
  EXPECT_NEAR(std::stod(status["altitude"]), 300e3, 1.0);
  EXPECT_NEAR(std::stod(status["e"]), 0.0, 1e-6);
  sim.Send("warp 4");
  sim.Send("run 60");
  ASSERT_TRUE(sim.WaitForOutput("^run 60: "));
  status = sim.Status();
  EXPECT_EQ(status["warp"], "4");
  EXPECT_NEAR(std::stod(status["simt"]), 60.0, 1e-9);
  EXPECT_EQ(status["step"], "899");  // 60 s of 1/15 s steps, counted from 0
  sim.Send("focus Cargo");
  EXPECT_TRUE(sim.WaitForOutput("^focus: Cargo$"));
  sim.Send("delete Cargo");
  EXPECT_TRUE(sim.WaitForOutput("^deleted: Cargo$"));
  status = sim.Status();
  EXPECT_EQ(status["vessels"], "1");
  EXPECT_EQ(status["focus"], "Explorer");  // the focus moved on
  EXPECT_EQ(sim.Stop(), 0);
}

// In real time the simulation steps on while the console waits.
TEST(Console, RealTimeStepsWhileTheConsoleWaits) {
  SimProcess sim({"--modules", "none"});
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  EXPECT_TRUE(PollUntil([&] {
    auto s = sim.Status();
    return s.count("step") && std::stol(s["step"]) >= 30;
  }));
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(Console, AScriptRunsToItsEndAndWritesTelemetry) {
  TempDir dir;
  const fs::path script = dir.Path() / "run.txt";
  const fs::path csv = dir.Path() / "t.csv";
  {
    std::ofstream out(script);
    out << "# comment lines and blank lines are skipped\n\nstep 10\nbogus\nstatus\n";
  }
  SimProcess sim({"--fast", "--modules", "none", "--script", script.string(), "--telemetry",
                  csv.string() + ":5"});
  ASSERT_EQ(sim.Wait(), 0);  // the end of the script ends the run
  const auto out = sim.Output();
  EXPECT_NE(std::find(out.begin(), out.end(), "end-status"), out.end());
  const auto rows = ReadLines(csv);
  ASSERT_EQ(rows.size(), 3u);  // header, steps 0 and 5
  EXPECT_THAT(rows[0], ::testing::StartsWith("mjd,rx,ry,rz,vx,vy,vz,r11,"));
  EXPECT_THAT(rows[0], ::testing::EndsWith(",propellant,group0,group1,group2,group3,group4,group5,"
                                           "group6,group7,group8"));
  EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), ','),
            std::count(rows[0].begin(), rows[0].end(), ','));
}

TEST(Console, TheHelpOfTheCommandLine) {
  SimProcess sim({"--help"});
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_TRUE(sim.WaitForOutput("--telemetry"));
  SimProcess both({"--fast", "--realtime"});
  EXPECT_NE(both.Wait(), 0);
}

}  // namespace
