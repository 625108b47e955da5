// Between scenario files and the running host: builds the world a scenario
// describes, hands module blocks to the modules' load entry points, and
// captures the world (with the modules' saved blocks) into a scenario.
#pragma once

#include <string>
#include <vector>

#include "host/shell/api/HostState.h"
#include "host/shell/session/ScenarioFile.h"

namespace simhost {

// Files a scenario needs, missing from the root: the system file and the
// class files of its vessels ("<what> <path>" texts; empty when all exist).
std::vector<std::string> MissingScenarioFiles(const ScenarioData& data,
                                              const std::string& configDir,
                                              const std::string& classDir);

// Creates the scenario's vessels (their classes from the world's class
// folder), joins them, sets the date and the focus. Problems (unknown
// class, body or vessel, refused joins) are logged naming the file; the
// rest is built.
void BuildScenarioWorld(HostState& host, const ScenarioData& data, const std::string& file);

// Each module block goes to the load entry point of the loaded module of
// that name; blocks of modules that are not loaded are logged and kept.
void LoadModuleBlocks(const ScenarioData& data);

// The world as a scenario, with one block per loaded module that has a
// save entry point (filled by it). `system` is written as given.
ScenarioData CaptureScenario(HostState& host, const std::string& system);

}  // namespace simhost
