// "orbit": the focus vessel's orbit about its reference body, from "02"
// and "01": elements, apsides, period and the times to the apsides and
// nodes.
#pragma once

#include "tools/client/Commands.h"
#include "tools/client/Situation.h"

namespace burnwise::client {

// The text (or with json the JSON object) of the orbit of s.
std::string OrbitText(const Situation& s, bool json);

void AddOrbitCommand(CLI::App& app, const Connector& connect, int& exitCode);

}  // namespace burnwise::client
