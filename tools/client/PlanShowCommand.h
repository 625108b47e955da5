// "plan show": the module's plan as it will be flown, predicted from the
// vessel's state now: a table of the burns and the orbit after each, or
// with --png a picture of it.
#pragma once

#include "tools/client/Commands.h"

namespace burnwise::client {

void AddPlanShowCommand(CLI::App& plan, const Connector& connect, int& exitCode);

}  // namespace burnwise::client
