// The modules built for the Microsoft ABI on orbiter.exe, the test host of
// that ABI, under Wine: loading through the start-up glue and the host's
// InitLib, the display drawn through the host's sketchpad, and the
// README's burn flown with the client's own planning code over the link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/LinkClient.h"
#include "testkit/Regex.h"
#include "testkit/SimProcess.h"
#include "tools/client/BurnPlanner.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using burnwise::test::LinkClient;
using burnwise::test::SimProcess;

std::map<std::string, std::string> ListenOn(int port) {
  return {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port)}};
}

// Runs the host in a folder of its own, as a user runs it from theirs.
class InFolder {
 public:
  explicit InFolder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

bool Seen(const std::vector<std::string>& lines, const std::string& pattern) {
  const burnwise::test::Regex re(pattern);
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return re.Search(l); });
}

TEST(MsabiHost, LoadsBothModulesThroughTheStartUpGlueAndUnloadsThem) {
  SimProcess sim({"--fast"}, ListenOn(burnwise::test::FreeTcpPort()));
  // What the host's InitLib reads of each module, as the module's DllMain
  // calls it; the version comes from the host's Date2Int.
  for (const std::string module : {"Burnwise", "BurnwiseDlg"}) {
    EXPECT_TRUE(sim.WaitForLog("^orbiter.exe: InitLib: .*\\\\" + module +
                               "\\.dll ModuleDate [A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4}$"))
        << module << ":\n"
        << ::testing::PrintToString(sim.LogLines());
    EXPECT_TRUE(sim.WaitForLog("^orbiter.exe: InitLib: .*\\\\" + module +
                               "\\.dll GetModuleVersion 100830$"));
    EXPECT_TRUE(
        sim.WaitForLog("^simhost: module " + module + " loaded \\(build .*\\) API 100830$"));
  }
  // BurnwiseDlg's custom command, registered through the host's import.
  ASSERT_TRUE(sim.Send("cmd"));
  EXPECT_TRUE(sim.WaitForOutput("Burnwise"));
  EXPECT_EQ(sim.Stop(), 0) << ::testing::PrintToString(sim.Errors());
  const auto log = sim.LogLines();
  EXPECT_TRUE(Seen(log, "^simhost: module Burnwise unloaded$")) << ::testing::PrintToString(log);
  EXPECT_TRUE(Seen(log, "^simhost: module BurnwiseDlg unloaded$"));
  EXPECT_FALSE(Seen(log, "failed")) << ::testing::PrintToString(log);
}

// Labels, menu (9-byte entries), a press and its redraw, as the stand-in
// recorded the texts drawn through the host's sketchpad; closing deletes
// the module's display as the host does, and a second one opens.
TEST(MsabiHost, TheDisplayAnswersAndDrawsThroughTheHostsSketchpad) {
  SimProcess sim({"--fast", "--modules", "Burnwise"}, ListenOn(burnwise::test::FreeTcpPort()));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(sim.Send("mfd open Burnwise"));
    EXPECT_TRUE(sim.WaitForOutput("^mfd open: Burnwise$"));
    ASSERT_TRUE(sim.Send("mfd buttons"));
    EXPECT_TRUE(sim.WaitForOutput("^buttons: 3$"));
    ASSERT_TRUE(sim.Send("mfd close"));
    EXPECT_TRUE(sim.WaitForOutput("^mfd close"));
  }
  const auto out = sim.Output();
  for (const std::string line :
       {"button 0: AB", "button 1: AA", "button 2: BNK", "menu 0: Toggle Autoburn \\(A\\)",
        "menu 1: Toggle Auto Attitude \\(T\\)", "menu 2: Toggle Bank Control \\(B\\)"}) {
    EXPECT_TRUE(Seen(out, "^" + line + "$")) << line << ":\n" << ::testing::PrintToString(out);
  }
  ASSERT_TRUE(sim.Send("mfd open Burnwise"));
  ASSERT_TRUE(sim.Send("mfd press 0"));
  EXPECT_TRUE(sim.WaitForOutput("^mfd press 0: AB: on \\(\"Autoburn\" shown\\)$"));
  ASSERT_TRUE(sim.Send("mfd press 1"));
  EXPECT_TRUE(sim.WaitForOutput("^mfd press 1: AA: on \\(\"Auto Attitude\" shown\\)$"))
      << ::testing::PrintToString(sim.Output());
  EXPECT_EQ(sim.Stop(), 0) << ::testing::PrintToString(sim.Errors());
}

// The lines of the README's fenced block after "<!-- story: NAME -->".
std::vector<std::string> StoryLines(const std::string& name) {
  std::ifstream in(fs::path(burnwise::test::RequiredEnv("BURNWISE_SOURCE_DIR")) / "README.md");
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l) && l != "<!-- story: " + name + " -->") {
  }
  if (!std::getline(in, l) || l.rfind("```", 0) != 0) return lines;
  while (std::getline(in, l) && l.rfind("```", 0) != 0) {
    const size_t comment = l.find("  #");
    if (comment != std::string::npos) l.erase(comment);
    l.erase(l.find_last_not_of(' ') + 1);
    // This host records the display's drawing and makes no pictures.
    if (!l.empty() && l.rfind("mfd png", 0) != 0) lines.push_back(l);
  }
  return lines;
}

// The README's story: its console lines, and its client's plan (100 m/s
// prograde in ten minutes) made by the client's own code over the link.
TEST(MsabiHost, TheReadmeBurnRaisesTheApoapsis) {
  const auto before = StoryLines("console, before the client");
  const auto after = StoryLines("console, after the client");
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  burnwise::test::TempDir dir;
  InFolder here(dir.Path());
  const int port = burnwise::test::FreeTcpPort();
  // Real time, as the README starts the host: the link is served each frame.
  SimProcess sim({}, ListenOn(port));
  for (const auto& l : before) ASSERT_TRUE(sim.Send(l));
  ASSERT_TRUE(sim.WaitForOutput("^mfd open: Burnwise$"));

  LinkClient client;
  ASSERT_TRUE(client.Open(port, 20s)) << client.LastError();
  burnwise::client::PlanBurnRequest request;
  request.deltaV = 100;
  request.inSeconds = 600;
  std::ostringstream planned, refused;
  ASSERT_EQ(burnwise::client::RunPlanBurn(client, request, planned, refused), 0) << refused.str();
  EXPECT_THAT(planned.str(), ::testing::HasSubstr("<ArrayOfManeuverData>"));

  for (const auto& l : after) ASSERT_TRUE(sim.Send(l));
  ASSERT_EQ(sim.Wait(120s), 0) << ::testing::PrintToString(sim.Errors());
  const auto out = sim.Output();
  EXPECT_FALSE(Seen(out, "^error:")) << ::testing::PrintToString(out);
  EXPECT_TRUE(Seen(out, "^mfd press 1: AA: on \\(\"Auto Attitude\" shown\\)$"));
  EXPECT_TRUE(Seen(out, "^event [0-9.]+ s: time acceleration 10 -> 1 by a module$"));
  EXPECT_TRUE(Seen(out, "^event [0-9.]+ s: Explorer: main engine \\(group 0\\) on$"));
  EXPECT_TRUE(Seen(out, "^event [0-9.]+ s: Explorer: main engine \\(group 0\\) off$"));
  double apoapsis = 0;
  for (const auto& l : out) {
    if (l.rfind("apoapsis: ", 0) == 0) apoapsis = std::stod(l.substr(10));
  }
  EXPECT_NEAR(apoapsis - 6671000, 357e3, 10e3);
  // The plan went into the saved scenario through the module's scenario callback.
  std::ifstream saved(dir.Path() / "my.scn");
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_THAT(text.str(), ::testing::HasSubstr("MANEUVER"));
}

// The probe module says what the host did to its objects: the host's
// constructors wrote their fields, pre-step came through the module
// object's table, the display drew through the host's sketchpad, and the
// host deleted both through slot 0, which freed them with the module's own
// allocator; ExitModule ran at detach.
TEST(MsabiHost, TheHostMakesCallsAndDeletesTheModulesObjectsAsItsAbiDoes) {
  SimProcess::Options o;
  o.args = {"--fast", "--modules", "Probe"};
  o.prepare = [](const fs::path& root) {
    fs::copy_file(PROBE_MODULE, root / "Modules" / "Plugin" / "Probe.dll",
                  fs::copy_options::overwrite_existing);
  };
  SimProcess sim(o);
  ASSERT_TRUE(sim.Send("step 2"));
  ASSERT_TRUE(sim.Send("mfd open Probe"));
  ASSERT_TRUE(sim.Send("mfd buttons"));
  EXPECT_TRUE(sim.WaitForOutput("^button 0: PRB$"));
  ASSERT_TRUE(sim.Send("mfd close"));
  EXPECT_TRUE(sim.WaitForOutput("^mfd close"));
  const fs::path exitMark = sim.Root() / "Modules" / "Plugin" / "Probe.dll.exit";
  EXPECT_FALSE(fs::exists(exitMark));
  EXPECT_EQ(sim.Stop(), 0) << ::testing::PrintToString(sim.Errors());
  const auto log = sim.LogLines();
  const std::vector<std::string> inOrder{
      "^probe: module fields: version 0, the module's instance$",
      "^probe: clbkPreStep, step 1$",
      "^probe: display fields: [1-9][0-9]*x[1-9][0-9]*, its vessel$",
      "^probe: display destroyed$",
      "^probe: display freed by the module$",
      "^probe: module object destroyed$",
      "^probe: module object freed by the module$",
      "^simhost: module Probe unloaded$"};
  size_t at = 0;
  for (const auto& pattern : inOrder) {
    const burnwise::test::Regex re(pattern);
    while (at < log.size() && !re.Search(log[at])) ++at;
    EXPECT_LT(at, log.size()) << pattern << " (in this order):\n" << ::testing::PrintToString(log);
  }
  EXPECT_TRUE(fs::exists(exitMark));
}

}  // namespace
