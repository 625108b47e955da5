// "plan add": one burn sized as "plan burn" sizes it, from the mass the
// stored plan's burns leave, appended to the module's plan.
#pragma once

#include "tools/client/Commands.h"

namespace burnwise::client {

void AddPlanAddCommand(CLI::App& plan, const Connector& connect, int& exitCode);

}  // namespace burnwise::client
