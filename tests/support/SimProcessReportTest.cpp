// What a failed end-to-end test prints of its simhost (SimProcess's
// failure report): the exit code, standard error and the log, with the
// first and the last lines of a long stream.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/SimProcess.h"

namespace burnwise::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A scenario whose vessels are all of classes that do not exist: simhost
// names each missing class file on standard error and in its log, and
// ends with exit code 2 before the simulation starts.
SimProcess::Options MissingClasses(int vessels) {
  SimProcess::Options o;
  o.args = {"--fast", "--scenario", "missing.scn"};
  o.prepare = [vessels](const std::filesystem::path& root) {
    std::ofstream scn(root / "Scenarios" / "missing.scn");
    scn << "BEGIN_ENVIRONMENT\n  SYSTEM Sol.sys\n  MJD 55000\nEND\n";
    for (int i = 0; i < vessels; ++i) {
      scn << "BEGIN_VESSEL V" << i << "\n  CLASS Nothing" << i << "\n  REF Earth\n"
          << "  RPOS 6671000 0 0\n  RVEL 0 0 7728\nEND\n";
    }
  };
  return o;
}

TEST(SimProcessReport, ShowsTheExitCodeStandardErrorAndTheLog) {
  SimProcess sim(MissingClasses(1));
  ASSERT_EQ(sim.Wait(), 2);
  const std::string report = sim.FailureReport();
  EXPECT_THAT(report, HasSubstr(") ended, exit code 2\n"));
  EXPECT_THAT(report, HasSubstr("--- standard error: 1 line\n  | simhost: missing class file "));
  EXPECT_THAT(report, HasSubstr("--- " + sim.LogPath().string() + ": "));
  EXPECT_THAT(report, HasSubstr("  | simhost: missing class file "));
  EXPECT_THAT(report, HasSubstr("Nothing0.vcl"));
  EXPECT_THAT(report, HasSubstr("--- standard output: 0 lines\n"));
}

TEST(SimProcessReport, ALongStreamShowsItsFirstAndLastLines) {
  SimProcess sim(MissingClasses(80));
  ASSERT_EQ(sim.Wait(), 2);
  ASSERT_EQ(sim.Errors().size(), 80u);
  const std::string report = sim.FailureReport();
  EXPECT_THAT(report, HasSubstr("--- standard error: 80 lines, the first 10 and the last 40\n"));
  // The first ten (Nothing0 to Nothing9), a mark, then Nothing40 to Nothing79.
  for (const char* shown : {"/Nothing0.vcl", "/Nothing9.vcl", "/Nothing40.vcl", "/Nothing79.vcl"}) {
    EXPECT_THAT(report, HasSubstr(shown));
  }
  for (const char* left : {"/Nothing10.vcl", "/Nothing39.vcl"}) {
    EXPECT_THAT(report, Not(HasSubstr(left)));
  }
  EXPECT_THAT(report, HasSubstr("  | [...]\n"));
}

TEST(SimProcessReport, SaysWhenSimhostIsStillRunning) {
  SimProcess sim({"--fast"});
  ASSERT_TRUE(sim.WaitForOutput("^simhost ready$"));
  EXPECT_THAT(sim.FailureReport(), HasSubstr(") is still running\n"));
  EXPECT_EQ(sim.Stop(), 0);
  EXPECT_THAT(sim.FailureReport(), HasSubstr(") ended, exit code 0\n"));
}

}  // namespace
}  // namespace burnwise::test
