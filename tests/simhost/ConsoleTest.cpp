// The simhost console: wrong commands, MFD commands, status, real-time
// stepping while the console waits, scripts and telemetry, the module's log
// lines and the host's events on the console, runs it cannot finish.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/shell/ConsoleOutput.h"
#include "host/shell/MfdDisplays.h"
#include "host/shell/MfdFrame.h"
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

// The console's answers without the lines that come on their own (the
// module's log lines, host events).
std::vector<std::string> Answers(const std::vector<std::string>& lines) {
  std::vector<std::string> answers;
  for (const auto& l : lines) {
    if (l.rfind("log: ", 0) != 0 && l.rfind("event ", 0) != 0) answers.push_back(l);
  }
  return answers;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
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
      "cmd Nothing",
      "window close 0x2",
      "window wobble",
      "run 1e9",
      "until 1e9",
  };
  SimProcess sim(WithTestModule({"--fast", "--modules", "TestModule"}));
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  for (const char* line : kWrong) {
    const size_t from = sim.Output().size();
    ASSERT_TRUE(sim.Send(line));
    ASSERT_TRUE(sim.Send("step 1"));
    ASSERT_TRUE(sim.WaitForOutput("^step 1: ", std::chrono::seconds(10), from)) << line;
    const auto out = sim.Output();
    auto answer = Answers({out.begin() + long(from), out.end()});
    answer.pop_back();  // the answer of "step 1"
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
  // The test mode's display looks the same whatever is pressed.
  sim.Send("mfd press 1");
  EXPECT_TRUE(sim.WaitForOutput("^mfd press 1: TWO: pressed \\(the display shows no change\\)$"));
  sim.Send("mfd press 5");
  EXPECT_TRUE(sim.WaitForOutput(
      "^error: mfd press 5: this display has no button 5 \\(buttons: 0 ONE, 1 TWO\\)$"));
  sim.Send("mfd png " + png);
  ASSERT_TRUE(sim.WaitForOutput("^mfd png: "));
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_TRUE(sim.WaitForLog("^TestModule: mfd opened 400x400 with vessel$"));
  EXPECT_TRUE(sim.WaitForLog("^TestModule: button 1 event 1$"));
  // The display inside the host's frame, the labels beside their buttons.
  Picture pic(png);
  ASSERT_TRUE(pic.Ok());
  using simhost::kMfdFrameSide;
  using simhost::kMfdFrameTop;
  EXPECT_EQ(pic.Width(), 400 + 2 * kMfdFrameSide);
  EXPECT_EQ(pic.Height(), 400 + kMfdFrameTop + simhost::kMfdFrameBottom);
  EXPECT_EQ(pic.Rgb(kMfdFrameSide + 50, kMfdFrameTop + 100), 0x00FF00u);  // the mode's line
  EXPECT_EQ(pic.Rgb(kMfdFrameSide + 50, kMfdFrameTop + 102), 0u);
  // Bright label pixels beside the left buttons 0 and 1 (ONE, TWO), none beside button 2.
  auto labelled = [&](int row) {
    const int cy = kMfdFrameTop + 400 * (2 * row + 1) / 12;
    for (int y = cy - 8; y <= cy + 8; ++y) {
      for (int x = 44; x < kMfdFrameSide - 6; ++x) {
        if ((pic.Rgb(x, y) & 0xFF) > 0xC0) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(labelled(0));
  EXPECT_TRUE(labelled(1));
  EXPECT_FALSE(labelled(2));
}

// Each press of the Burnwise display's buttons answers with the switch's new
// state, as the display shows it ("No Bank" shown is bank control off).
TEST(Console, MfdPressSaysWhatTheButtonDid) {
  const std::pair<const char*, const char*> kPresses[] = {
      {"mfd press 1", "mfd press 1: AA: on (\"Auto Attitude\" shown)"},
      {"mfd press 2", "mfd press 2: BNK: off (\"No Bank\" shown)"},
      {"mfd press 2", "mfd press 2: BNK: on (\"No Bank\" gone)"},
      {"mfd press 0", "mfd press 0: AB: on (\"Autoburn\" shown)"},
      {"mfd press 1", "mfd press 1: AA: off (\"Auto Attitude\" gone)"},
      // Bank control shows only while auto attitude is on.
      {"mfd press 2", "mfd press 2: BNK: pressed (the display shows no change)"},
      {"mfd press 0", "mfd press 0: AB: off (\"Autoburn\" gone)"},
  };
  SimProcess sim(
      {"--fast", "--modules", "Burnwise", "--quiet-log"},
      {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(burnwise::test::FreeTcpPort())}});
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  sim.Send("mfd open Burnwise");
  ASSERT_TRUE(sim.WaitForOutput("^mfd open: Burnwise$"));
  for (const auto& [line, answer] : kPresses) {
    const size_t from = sim.Output().size();
    sim.Send(line);
    const auto got = sim.WaitForOutput("^mfd press ", std::chrono::seconds(10), from);
    ASSERT_TRUE(got) << line;
    EXPECT_EQ(*got, answer);
  }
  EXPECT_EQ(sim.Stop(), 0);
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
  // Each value carries its unit (none for counts, names and ratios).
  const std::map<std::string, std::string> kUnits = {
      {"mjd", " d"},      {"simt", " s"},        {"warp", " x"},  {"rpos", " m"},
      {"rvel", " m/s"},   {"altitude", " m"},    {"i", " rad"},   {"period", " s"},
      {"avel", " rad/s"}, {"propellant", " kg"}, {"mass", " kg"}, {"step", ""},
      {"e", ""},          {"group0", ""}};
  for (const auto& [key, unit] : kUnits) {
    const std::string& value = status[key];
    const size_t space = value.rfind(' ');
    const bool hasUnit = space != std::string::npos && std::isalpha(value[space + 1]);
    EXPECT_EQ(hasUnit ? value.substr(space) : std::string(), unit) << key << ": " << value;
  }
  sim.Send("warp 4");
  sim.Send("run 60");
  ASSERT_TRUE(sim.WaitForOutput("^run 60: "));
  EXPECT_TRUE(sim.WaitForOutput("^event 0.00 s: time acceleration 1 -> 4 by the console$"));
  status = sim.Status();
  EXPECT_EQ(status["warp"], "4 x");
  EXPECT_NEAR(std::stod(status["simt"]), 60.0, 1e-9);
  EXPECT_EQ(status["step"], "899");  // 60 s of 1/15 s steps, counted from 0
  sim.Send("focus Cargo");
  EXPECT_TRUE(sim.WaitForOutput("^focus: Cargo$"));
  sim.Send("delete Cargo");
  EXPECT_TRUE(sim.WaitForOutput("^deleted: Cargo$"));
  EXPECT_TRUE(sim.WaitForOutput("^event 60.00 s: vessel Cargo deleted$"));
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
    out << "# comment lines and blank lines are skipped\n\nstep 10\nstatus\n";
  }
  SimProcess sim({"--fast", "--modules", "none", "--script", script.string(), "--telemetry",
                  csv.string() + ":5"});
  ASSERT_EQ(sim.Wait(), 0);  // the end of the script ends the run
  EXPECT_TRUE(Has(sim.Output(), "end-status"));
  const auto rows = ReadLines(csv);
  ASSERT_EQ(rows.size(), 3u);  // header, steps 0 and 5
  // The first columns keep their names, for readers that look them up;
  // the new ones come last with their units.
  EXPECT_THAT(rows[0], ::testing::StartsWith("mjd,rx,ry,rz,vx,vy,vz,r11,"));
  EXPECT_THAT(rows[0], ::testing::EndsWith(",propellant,group0,group1,group2,group3,group4,group5,"
                                           "group6,group7,group8,simt [s],warp,mass [kg]"));
  EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), ','),
            std::count(rows[0].begin(), rows[0].end(), ','));
  // Step 5 of 1/60 s at warp 1, the default vessel's 24000 kg.
  std::vector<std::string> cells;
  std::stringstream row(rows[2]);
  for (std::string c; std::getline(row, c, ',');) cells.push_back(c);
  ASSERT_EQ(cells.size(), 32u);
  EXPECT_NEAR(std::stod(cells[29]), 6.0 / 60, 1e-12);
  EXPECT_EQ(cells[30], "1");
  EXPECT_EQ(cells[31], "24000");
}

// A script stops at its first error with exit code 1; with --keep-going it
// runs to its end and still ends with 1.
TEST(Console, AScriptThatHitsAnErrorFails) {
  struct Case {
    std::vector<std::string> extra;
    bool reachesTheEnd;
  };
  for (const Case& c : {Case{{}, false}, Case{{"--keep-going"}, true}}) {
    TempDir dir;
    const fs::path script = dir.Path() / "run.txt";
    std::ofstream(script) << "step 1\nbogus\nstatus\n";
    std::vector<std::string> args = {"--fast", "--modules", "none", "--script", script.string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    SimProcess sim(args);
    ASSERT_EQ(sim.Wait(), 1) << c.reachesTheEnd;
    const auto out = sim.Output();
    EXPECT_THAT(out, ::testing::Contains(::testing::StartsWith("error: unknown command")));
    EXPECT_EQ(Has(out, "end-status"), c.reachesTheEnd);
  }
}

// The module's log lines come to the console as they are written, unless
// a setting keeps them off; simhost.log has them either way.
TEST(Console, TheModulesLogLinesComeToTheConsole) {
  struct Case {
    std::vector<std::string> extra;
    std::map<std::string, std::string> env;
    bool echoed;
  };
  const Case kCases[] = {{{}, {}, true},
                         {{"--quiet-log"}, {}, false},
                         {{}, {{"SIMHOST_QUIET_LOG", "1"}}, false},
                         {{}, {{"SIMHOST_QUIET_LOG", "0"}}, true}};
  for (const Case& c : kCases) {
    SimProcess::Options o = WithTestModule({"--fast", "--modules", "TestModule"});
    o.args.insert(o.args.end(), c.extra.begin(), c.extra.end());
    o.env = c.env;
    SimProcess sim(o);
    ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
    sim.Send("step 1");
    ASSERT_TRUE(sim.WaitForOutput("^step 1: "));
    EXPECT_EQ(sim.Stop(), 0);
    const auto out = sim.Output();
    EXPECT_EQ(Has(out, "log: TestModule: InitModule 1"), c.echoed);
    EXPECT_EQ(Has(out, "log: TestModule: first pre-step"), c.echoed);
    EXPECT_TRUE(sim.WaitForLog("^TestModule: first pre-step$"));
  }
}

// A log line that would steer the terminal or flood it is shown escaped and cut.
TEST(ConsoleLogLine, EscapesControlCharactersAndCutsLongLines) {
  EXPECT_EQ(simhost::ConsoleLogLine("plain text", 300), "plain text");
  EXPECT_EQ(simhost::ConsoleLogLine("a\x1b[2Jb\x07", 300), "a\\x1B[2Jb\\x07");
  EXPECT_EQ(simhost::ConsoleLogLine(std::string(310, 'x'), 300),
            std::string(300, 'x') + " ... (10 more characters in simhost.log)");
}

TEST(Console, TheHelpOfTheCommandLine) {
  SimProcess sim({"--help"});
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_TRUE(sim.WaitForOutput("--telemetry"));
  SimProcess both({"--fast", "--realtime"});
  EXPECT_NE(both.Wait(), 0);
}

}  // namespace
