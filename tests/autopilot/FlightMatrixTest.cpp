// The hardest burns of the flight matrix, flown on simhost through the link
// as a pilot flies them: warp raised right after auto attitude comes on,
// high warp with little time to turn, autoburn switched off mid-burn.
// `flight-matrix` flies the whole matrix.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "testkit/SimProcess.h"
#include "tools/flight-matrix/FlightMatrix.h"

namespace {

TEST(FlightMatrix, HardestCasesMeetTheTargets) {
  const auto cases = flight_matrix::HardestCases();
  const auto results = flight_matrix::FlyAll(cases, 4);
  std::cout << flight_matrix::TableHeader() << '\n';
  for (size_t i = 0; i < cases.size(); ++i) {
    std::cout << flight_matrix::TableRow(cases[i], results[i]) << '\n';
    const auto verdict = flight_matrix::Judge(cases[i], results[i]);
    std::string misses;
    for (const auto& m : verdict.misses) misses += " " + m;
    EXPECT_TRUE(verdict.ok) << cases[i].Name() << ":" << misses;
  }
}

// A telemetry folder that is not there is an error before anything flies,
// not a run that writes nothing.
TEST(FlightMatrix, DumpIntoAMissingFolderIsAnError) {
  burnwise::test::TempDir dir;
  const std::string missing = (dir.Path() / "no-such-folder").string();
  const std::string cmd = (burnwise::test::BinDir() / "flight-matrix").string() +
                          " --list --filter nothing-matches --dump " + missing + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buf[512];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) output.append(buf, n);
  const int status = ::pclose(p);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_NE(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("no-such-folder"), std::string::npos) << output;
}

}  // namespace
