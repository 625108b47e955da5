// scripts/demo on the build under test: it flies the burn on a simhost of
// its own and fails when the result is off the plan by more than its
// tolerance.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testkit/ProgramRun.h"
#include "testkit/SimProcess.h"
#include "tests/simhost/SimhostTestSupport.h"

namespace {

namespace fs = std::filesystem;
using burnwise::test::ProgramRun;
using burnwise::test::RequiredEnv;
using burnwise::test::RunCommand;
using burnwise::test::Streams;
using burnwise::test::TempDir;

TEST(DemoScript, FliesTheBurnOrFailsWhenOffThePlan) {
  struct Case {
    const char* tolerancePercent;
    int exitCode;
    const char* says;  // on stdout and stderr
  };
  // A negative tolerance is one that no flight meets, however close it lands
  // (a slow build can land on the plan to a millionth of a percent).
  const Case kCases[] = {{"1", 0, "achieved: "}, {"-1", 1, "% off the planned"}};
  for (const Case& c : kCases) {
    TempDir dir;
    const fs::path out = dir.Path() / "out";
    const fs::path build = fs::path(RequiredEnv("BURNWISE_SIM_ROOT")).parent_path();
    const std::string command = "BURNWISE_BUILD=" + build.string() + " BURNWISE_DEMO_BUILD=0" +
                                " BURNWISE_DEMO_OUT=" + out.string() +
                                " BURNWISE_DEMO_TOLERANCE=" + c.tolerancePercent + " " +
                                RequiredEnv("BURNWISE_SOURCE_DIR") + "/scripts/demo";
    const ProgramRun run = RunCommand(command, Streams::kMerged);
    const std::string& said = run.out;
    EXPECT_EQ(run.code, c.exitCode);
    EXPECT_THAT(said, ::testing::HasSubstr(c.says));
    EXPECT_THAT(said, ::testing::HasSubstr("main engine (group 0) on"));
    for (const char* file : {"mfd-before.png", "mfd-during.png", "mfd-after.png", "attitude.png"}) {
      EXPECT_TRUE(fs::is_regular_file(out / file)) << file;
    }
  }
}

}  // namespace
