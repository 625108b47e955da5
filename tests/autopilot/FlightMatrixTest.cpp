// The hardest burns of the flight matrix, flown on simhost through the link
// as a pilot flies them: warp raised right after auto attitude comes on,
// high warp with little time to turn, autoburn switched off mid-burn.
// `flight-matrix` flies the whole matrix.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "testkit/ProgramRun.h"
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
                          " --list --filter nothing-matches --dump " + missing;
  const burnwise::test::ProgramRun run =
      burnwise::test::RunCommand(cmd, burnwise::test::Streams::kMerged);
  const std::string& output = run.out;
  // An error exit, not a crash.
  EXPECT_TRUE(run.code > 0 && run.code < 128) << run.code << "\n" << output;
  EXPECT_NE(output.find("no-such-folder"), std::string::npos) << output;
}

}  // namespace
