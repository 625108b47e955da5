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

#include "host/shell/api/MfdDisplays.h"
#include "host/shell/pictures/MfdFrame.h"
#include "host/shell/session/ConsoleOutput.h"
#include "testkit/LoopbackPorts.h"
#include "testkit/SimProcess.h"
#include "tests/simhost/SimhostTestSupport.h"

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
      "status extra",
      "quit now",
      "mfd close 3",
      "mfd modes all",
      "help nosuch",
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
  // Apsides as radii and as heights above the surface (the body's radius
  // is what radius and altitude differ by).
  const double bodyRadius = std::stod(status["radius"]) - std::stod(status["altitude"]);
  for (const char* apsis : {"apoapsis", "periapsis"}) {
    EXPECT_NEAR(std::stod(status[std::string(apsis) + "-altitude"]),
                std::stod(status[apsis]) - bodyRadius, 1e-6)
        << apsis;
  }
  // The vessel alone, and the stack with the docked cargo pod.
  EXPECT_NEAR(std::stod(status["e"]), 0.0, 1e-6);
  // Each value carries its unit (none for counts, names and ratios).
  const std::map<std::string, std::string> kUnits = {{"mjd", " d"},
                                                     {"simt", " s"},
                                                     {"warp", " x"},
                                                     {"rpos", " m"},
                                                     {"rvel", " m/s"},
                                                     {"altitude", " m"},
                                                     {"i", " rad"},
                                                     {"period", " s"},
                                                     {"avel", " rad/s"},
                                                     {"propellant", " kg"},
                                                     {"mass", " kg"},
                                                     {"step", ""},
                                                     {"e", ""},
                                                     {"group0", ""},
                                                     {"apoapsis-altitude", " m"},
                                                     {"periapsis-altitude", " m"},
                                                     {"stack-mass", " kg"}};
  for (const auto& [key, unit] : kUnits) {
    const std::string& value = status[key];
    const size_t space = value.rfind(' ');
    const bool hasUnit = space != std::string::npos && std::isalpha(value[space + 1]);
    EXPECT_EQ(hasUnit ? value.substr(space) : std::string(), unit) << key << ": " << value;
  }
  const double explorer = std::stod(status["mass"]);
  EXPECT_EQ(status["mass"], "24000 kg");
  EXPECT_EQ(status["stack-mass"], "26500 kg");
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
  status = sim.Status();
  EXPECT_NEAR(std::stod(status["mass"]) + explorer, std::stod(status["stack-mass"]), 1e-9);
  EXPECT_EQ(status["stack-mass"], "26500 kg");  // the same stack seen from the pod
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

// Help and version on stdout with exit code 0; a command line simhost
// cannot run is one line on stderr that names what was wrong, and exit
// code 2, before anything starts.
TEST(Console, TheCommandLineHelpVersionAndUsageErrors) {
  const struct {
    std::vector<std::string> args;
    int code;
    std::string line;  // stdout's first line (code 0) or stderr's only one
  } kCases[] = {
      {{"--version"}, 0, "simhost 1.0 (the stand-in host of the Burnwise modules)"},
      {{"--help"}, 0, "simhost: stand-in simulator host for the Burnwise modules"},
      {{"--bogus"}, 2, "simhost: unknown option --bogus; see simhost --help"},
      {{"-V"}, 2, "simhost: unknown option -V; see simhost --help"},
      {{"--fast", "extra"}, 2, "simhost: unexpected argument extra; see simhost --help"},
      {{"--dt", "abc"},
       2,
       "simhost: --dt: expects a number of seconds above 0, not \"abc\"; see simhost --help"},
      {{"--dt", "0"},
       2,
       "simhost: --dt: expects a number of seconds above 0, not \"0\"; see simhost --help"},
      {{"--fast", "--realtime"}, 2, "simhost: --realtime excludes --fast; see simhost --help"},
      {{"--telemetry", "t.csv:0"},
       2,
       "simhost: --telemetry: N must be a whole number of steps from 1; see simhost --help"},
  };
  for (const auto& c : kCases) {
    SimProcess sim(c.args);
    EXPECT_EQ(sim.Wait(), c.code) << c.line;
    const auto out = sim.Output();
    const auto err = sim.Errors();
    if (c.code == 0) {
      ASSERT_FALSE(out.empty()) << c.line;
      EXPECT_EQ(out.front(), c.line);
      EXPECT_TRUE(err.empty()) << err.front();
    } else {
      EXPECT_EQ(err, std::vector<std::string>{c.line});
      EXPECT_TRUE(out.empty()) << out.front();
      EXPECT_FALSE(fs::exists(sim.LogPath())) << c.line;  // nothing started
    }
  }
}

// What the console answers, word for word, where a new user goes wrong or
// asks for less than a command usually takes.
TEST(Console, AnswersThatSayWhatToDo) {
  const struct {
    const char* line;
    std::vector<std::string> answer;
  } kCases[] = {
      {"stauts",
       {"error: unknown command \"stauts\"; did you mean status? (help lists the "
        "commands)"}},
      {"hlep", {"error: unknown command \"hlep\"; did you mean help? (help lists the commands)"}},
      {"xyzzy", {"error: unknown command \"xyzzy\" (help lists the commands)"}},
      {"help stat",
       {"error: help: unknown command \"stat\"; did you mean status? (help lists "
        "the commands)"}},
      {"warp", {"warp: 1"}},
      {"status extra", {"error: status takes no arguments (got \"extra\")"}},
      {"mfd close now", {"error: mfd close takes no arguments (got \"now\")"}},
      {"help warp",
       {"warp [FACTOR]: set the time acceleration (alone: show it)",
        "  FACTOR above 0; a module may lower it again as a burn comes near"}},
      {"help focus", {"focus NAME: make a vessel the focus"}},
  };
  SimProcess sim(WithTestModule({"--fast", "--modules", "TestModule", "--quiet-log"}));
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  for (const auto& c : kCases) {
    const size_t from = sim.Output().size();
    ASSERT_TRUE(sim.Send(c.line));
    ASSERT_TRUE(sim.Send("step 1"));
    ASSERT_TRUE(sim.WaitForOutput("^step 1: ", std::chrono::seconds(10), from)) << c.line;
    const auto out = sim.Output();
    auto answer = Answers({out.begin() + long(from), out.end()});
    answer.pop_back();  // the answer of "step 1"
    EXPECT_EQ(answer, c.answer) << c.line;
  }
  EXPECT_EQ(sim.Stop(), 0);
}

// `help`: one line for each command there is (the host's windows and
// dialogs add theirs), sorted by name, each beginning with its name;
// `help NAME` gives that line and the rest.
TEST(Console, HelpListsEveryCommandOnceSorted) {
  SimProcess sim({"--fast", "--modules", "none"});
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  size_t from = sim.Output().size();
  sim.Send("help");
  sim.Send("step 1");
  ASSERT_TRUE(sim.WaitForOutput("^step 1: ", std::chrono::seconds(10), from));
  auto lines = Answers(sim.Output());
  lines.erase(lines.begin(), lines.begin() + long(from));
  lines.pop_back();
  std::vector<std::string> names;
  for (const auto& l : lines) names.push_back(l.substr(0, l.find_first_of(" :")));
  const std::vector<std::string> kNames = {"cmd",   "delete", "focus",  "help",   "mfd",  "quit",
                                           "run",   "save",   "sleep",  "status", "step", "type",
                                           "until", "warp",   "window", "windows"};
  EXPECT_EQ(names, kNames);
  for (const auto& l : lines) EXPECT_EQ(l.rfind("help:", 0), std::string::npos) << l;

  from = sim.Output().size();
  sim.Send("help mfd");
  sim.Send("step 1");
  ASSERT_TRUE(sim.WaitForOutput("^step 1: ", std::chrono::seconds(10), from));
  lines = Answers(sim.Output());
  lines.erase(lines.begin(), lines.begin() + long(from));
  lines.pop_back();
  ASSERT_EQ(lines.size(), 7u);  // the summary and one line for each of the six actions
  EXPECT_THAT(lines[0], ::testing::StartsWith("mfd open MODE | press N |"));
  for (const char* action : {"open MODE", "press N", "buttons", "png FILE", "close", "modes"}) {
    EXPECT_THAT(lines, ::testing::Contains(::testing::StartsWith(std::string("  mfd ") + action)))
        << action;
  }
  EXPECT_EQ(sim.Stop(), 0);
}

// A port the link cannot take: after the module's own line, which stays as
// it is, simhost's line names the address, the reason and the way out;
// under --quiet-log too, where the module's line stays off the console.
TEST(Console, AFailedListenIsExplainedOnTheConsole) {
  const burnwise::test::TakenPort other;
  ASSERT_NE(other.Port(), 0);
  const std::string at = "127.0.0.1:" + std::to_string(other.Port());
  const std::string note =
      "simhost: the link could not listen on " + at +
      ": the address is already in use (another simhost, or another program, holds the port); "
      "start simhost with BURNWISE_LISTEN=127.0.0.1:PORT for another port (0 lets the system "
      "pick one) and give burnwise-client the same setting";
  for (const bool quiet : {false, true}) {
    std::vector<std::string> args = {"--fast", "--modules", "Burnwise"};
    if (quiet) args.push_back("--quiet-log");
    SimProcess sim(args, {{"BURNWISE_LISTEN", at}});
    ASSERT_TRUE(sim.WaitForOutput("^simhost ready$")) << quiet;
    EXPECT_EQ(sim.Stop(), 0);
    const auto out = sim.Output();
    const auto ready = std::find(out.begin(), out.end(), "simhost ready");
    std::vector<std::string> before(out.begin(), ready);
    const std::vector<std::string> kLines = {"log: Burnwise Error: bind failed with error: 10048",
                                             note};
    EXPECT_EQ(before, quiet ? std::vector<std::string>{note} : kLines);
    EXPECT_TRUE(sim.WaitForLog("^Burnwise Error: bind failed with error: 10048$"));
  }
}

}  // namespace
