// The flight of a stored plan, predicted: each burn that has not ended
// flown from its window as the autopilot flies it, from the vessel's state
// and mass now; what a new maneuver appended to the plan starts from.
#pragma once

#include <string>
#include <vector>

#include "tools/client/ManeuverPlanner.h"
#include "tools/client/PlanDocument.h"
#include "tools/client/Situation.h"

namespace burnwise::client {

struct FlownLeg {
  PlannedBurn burn;
  double startSeconds = 0, endSeconds = 0;  // from the vessel's date
  orbit::State atStart, atEnd;
};

struct PlanPrediction {
  std::vector<FlownLeg> legs;  // the burns that have not ended, in order
  PlanStart end;               // after the last of them (now when there is none)
  std::string refusal;         // set when the plan cannot be predicted, why in one line
};

// The start of planning now: the vessel's state, mass and engines.
PlanStart StartNow(const Situation& s);

PlanPrediction PredictPlan(const Situation& s, const std::vector<PlannedBurn>& plan);

}  // namespace burnwise::client
