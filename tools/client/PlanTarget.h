// What a maneuver's target is: a body orbiting the vessel's own reference
// body, or a vessel whose "02" document was saved while it had the focus
// (the link gives the focus vessel's state only).
#pragma once

#include <string>

#include "tools/client/ManeuverPlanner.h"
#include "tools/client/Situation.h"

namespace burnwise::client {

struct Target {
  TargetMotion motion;  // valid while the situation lives
  orbit::Vec3 normal;   // of its orbital plane now
  std::string refusal;  // set when there is no such target, why in one line
};

Target ResolveTarget(const Situation& s, const std::string& name, const std::string& file);

}  // namespace burnwise::client
