// The story of README.md, run as the page has it: its console lines on
// simhost and its client lines against the link, read from README.md so that
// the page and the test cannot drift apart.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/ProgramRun.h"
#include "testkit/SimProcess.h"
#include "tests/simhost/SimhostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using burnwise::test::BinDir;
using burnwise::test::ProgramRun;
using burnwise::test::RequiredEnv;
using burnwise::test::RunCommand;
using burnwise::test::SimProcess;
using burnwise::test::Streams;
using burnwise::test::TempDir;
using simhost::testing::ReadFile;

// The lines of the fenced block that follows the marker line
// "<!-- story: NAME -->", without trailing "# comments".
std::vector<std::string> StoryLines(const std::string& readme, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(readme);
  std::string l;
  while (std::getline(in, l) && l != "<!-- story: " + name + " -->") {
  }
  if (!std::getline(in, l) || l.rfind("```", 0) != 0) return lines;
  while (std::getline(in, l) && l.rfind("```", 0) != 0) {
    const size_t comment = l.find("  #");
    if (comment != std::string::npos) l.erase(comment);
    l.erase(l.find_last_not_of(' ') + 1);
    if (!l.empty()) lines.push_back(l);
  }
  return lines;
}

// Runs in a folder of its own, as a user runs simhost from theirs.
class InFolder {
 public:
  explicit InFolder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(before_); }

 private:
  fs::path before_;
};

TEST(ReadmeStory, TheConsoleAndClientLinesOfTheReadmeFlyTheBurn) {
  const std::string readme = ReadFile(fs::path(RequiredEnv("BURNWISE_SOURCE_DIR")) / "README.md");
  const auto console1 = StoryLines(readme, "console, before the client");
  const auto client = StoryLines(readme, "client");
  const auto console2 = StoryLines(readme, "console, after the client");
  ASSERT_FALSE(console1.empty());
  ASSERT_FALSE(client.empty());
  ASSERT_FALSE(console2.empty());
  EXPECT_EQ(console2.back(), "quit");  // the story ends there, and only there
  for (const auto& l : console1) EXPECT_NE(l, "quit");

  TempDir dir;
  InFolder here(dir.Path());
  const int port = burnwise::test::FreeTcpPort();
  ASSERT_NE(port, 0);
  // As scripts/run starts it: every module, real time.
  SimProcess sim({}, {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port)}});
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$", 20s));
  for (const auto& l : console1) ASSERT_TRUE(sim.Send(l));
  ASSERT_TRUE(sim.WaitForOutput("^mfd png: ", 20s));

  // The client lines name the build's client; the test's link has its own port.
  const std::string kClient = "build/default/bin/burnwise-client";
  std::string answers;
  for (size_t i = 0; i < client.size(); ++i) {
    ASSERT_EQ(client[i].rfind(kClient, 0), 0u) << client[i];
    const ProgramRun run = RunCommand((BinDir() / "burnwise-client").string() + " --port " +
                                          std::to_string(port) + client[i].substr(kClient.size()),
                                      Streams::kMerged);
    EXPECT_EQ(run.code, 0) << client[i];
    answers += run.out;
  }
  EXPECT_THAT(answers, ::testing::HasSubstr("Burnwise v01.00"));
  EXPECT_THAT(answers, ::testing::HasSubstr("<name>Explorer</name>"));
  EXPECT_THAT(answers, ::testing::HasSubstr("<ArrayOfManeuverData>"));

  for (const auto& l : console2) ASSERT_TRUE(sim.Send(l));
  ASSERT_EQ(sim.Wait(120s), 0);

  const auto out = sim.Output();
  auto seen = [&](const std::string& pattern) {
    const std::regex re(pattern);
    return std::any_of(out.begin(), out.end(),
                       [&](const std::string& l) { return std::regex_search(l, re); });
  };
  EXPECT_FALSE(seen("^error:")) << ::testing::PrintToString(out);
  EXPECT_TRUE(seen("^mfd press 1: AA: on \\(\"Auto Attitude\" shown\\)$"));
  EXPECT_TRUE(seen("^mfd press 0: AB: on \\(\"Autoburn\" shown\\)$"));
  EXPECT_TRUE(seen("^event [0-9.]+ s: time acceleration 10 -> 1 by a module$"));
  EXPECT_TRUE(seen("^event [0-9.]+ s: Explorer: main engine \\(group 0\\) on$"));
  EXPECT_TRUE(seen("^event [0-9.]+ s: Explorer: main engine \\(group 0\\) off$"));
  EXPECT_TRUE(seen("^log: 03<ArrayOfManeuverData>"));  // the upload, as the link logged it
  // The last status: the burn raised the far side of the orbit by some 350 km.
  double apoapsis = 0;
  for (const auto& l : out) {
    if (l.rfind("apoapsis: ", 0) == 0) apoapsis = std::stod(l.substr(10));
  }
  EXPECT_NEAR(apoapsis - 6671000, 357e3, 10e3);
  // As the README reads it: the height above the Earth, and the stack's mass
  // with the cargo pod beside the vessel's own.
  std::map<std::string, double> last;
  for (const auto& l : out) {
    const size_t colon = l.find(": ");
    if (colon != std::string::npos && l.find_first_of(" ") > colon) {
      last[l.substr(0, colon)] = std::atof(l.c_str() + colon + 2);
    }
  }
  EXPECT_NEAR(last["apoapsis-altitude"], 657e3, 10e3);
  EXPECT_NEAR(last["stack-mass"] - last["mass"], 2500, 1e-6);
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "shot.png"));
  EXPECT_THAT(ReadFile(dir.Path() / "my.scn"), ::testing::HasSubstr("MANEUVER"));
}

}  // namespace
