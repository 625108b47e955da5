// flight-matrix: flies burns on simhost as a pilot does and prints what
// the world did (pointing at ignition, delta-v, peak rate, engine at the
// window's end).
//
//   flight-matrix [--jobs N] [--hardest] [--filter TEXT] [--list] [--dump DIR]
//                 [--raise-after STEPS]
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "tools/flight-matrix/FlightMatrix.h"

int main(int argc, char** argv) {
  int jobs = 4;
  bool hardest = false, list = false;
  std::string filter;
  CLI::App app{"flight-matrix: burns flown on simhost through the link, measured"};
  app.add_option("--jobs", jobs, "simhosts at once, 1 to 4")->check(CLI::Range(1, 4));
  app.add_flag("--hardest", hardest, "only the hardest cases (as CI flies them)");
  app.add_option("--filter", filter, "only cases whose name contains TEXT");
  app.add_flag("--list", list, "print the case names and stop");
  flight_matrix::FlyOptions options;
  // A folder that is not there would take nothing and say nothing.
  app.add_option("--dump", options.dumpDir, "write each case's telemetry rows as CSV here")
      ->check(CLI::ExistingDirectory);
  app.add_option("--raise-after", options.stepsBeforeRaise,
                 "steps at warp 1 between AA on and the raised warp (default 30)")
      ->check(CLI::Range(1, 1000000));
  CLI11_PARSE(app, argc, argv);

  // The build's own simulator root and executables unless told otherwise.
  ::setenv("BURNWISE_SIM_ROOT", FLIGHT_MATRIX_SIM_ROOT, 0);
  ::setenv("BURNWISE_BIN_DIR", FLIGHT_MATRIX_BIN_DIR, 0);

  std::vector<flight_matrix::FlightCase> cases;
  for (const auto& c : hardest ? flight_matrix::HardestCases() : flight_matrix::FullMatrix()) {
    if (c.Name().find(filter) != std::string::npos) cases.push_back(c);
  }
  if (list) {
    for (const auto& c : cases) std::cout << c.Name() << '\n';
    return 0;
  }
  const auto results = flight_matrix::FlyAll(cases, jobs, options, [](size_t done, size_t total) {
    std::cerr << "\r" << done << "/" << total << std::flush;
  });
  std::cerr << '\n';
  std::cout << flight_matrix::TableHeader() << '\n';
  size_t ok = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::cout << flight_matrix::TableRow(cases[i], results[i]) << '\n';
    if (flight_matrix::Judge(cases[i], results[i]).ok) ++ok;
  }
  std::cout << ok << " of " << cases.size() << " cases meet the targets\n";
  return ok == cases.size() ? 0 : 1;
}
