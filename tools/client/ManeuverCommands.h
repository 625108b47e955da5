// "plan circularize", "plan apsis", "plan hohmann", "plan bielliptic",
// "plan inclination", "plan match-plane", "plan rendezvous" and "plan add":
// each plans its burns from what the link reports, uploads them (in place
// of the plan, or with --add after it) and checks the module took them.
#pragma once

#include "tools/client/Commands.h"

namespace burnwise::client {

void AddManeuverCommands(CLI::App& plan, const Connector& connect, int& exitCode);

}  // namespace burnwise::client
