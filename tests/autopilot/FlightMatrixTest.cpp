// The hardest burns of the flight matrix, flown on simhost through the link
// as a pilot flies them: warp raised right after auto attitude comes on,
// high warp with little time to turn, autoburn switched off mid-burn.
// `flight-matrix` flies the whole matrix.
#include <gtest/gtest.h>

#include <iostream>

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

}  // namespace
