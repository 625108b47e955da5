// Scenario file handles given to the modules' save and load entry points:
// one handle per module block, reading its lines or collecting new ones.
#pragma once

#include <string>
#include <vector>

#include "host/api/HostTypes.h"

namespace simhost {

// A live FILEHANDLE for one module block; the handle is invalid (calls
// with it are logged and do nothing) once this object is gone.
class ScenarioBlockHandle {
 public:
  // For opcLoadState: the block's lines, given back one by one.
  explicit ScenarioBlockHandle(std::vector<std::string> lines);
  // For opcSaveState: collects "KEY value" lines.
  ScenarioBlockHandle();
  ~ScenarioBlockHandle();
  ScenarioBlockHandle(const ScenarioBlockHandle&) = delete;
  ScenarioBlockHandle& operator=(const ScenarioBlockHandle&) = delete;

  FILEHANDLE Handle() const;
  const std::vector<std::string>& Lines() const;

  struct State;

 private:
  State* state_;
};

}  // namespace simhost
