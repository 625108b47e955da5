// How a planned maneuver is printed: one line of summary, a table of its
// burns (times from now, delta-v, length, direction word) and the orbit it
// leaves; or all of it as JSON.
#pragma once

#include <string>

#include "tools/client/ManeuverPlanner.h"

namespace burnwise::client {

// "prograde", "retrograde", "normal", "antinormal", "outward", "inward", or
// "mixed X,Y,Z" for a unit burn-frame direction.
std::string DirectionWord(const orbit::Vec3& dir);

// One line about the orbit of s: a, e, i, apsis altitudes.
std::string OrbitLine(const PlanStart& at);

std::string ManeuverTable(const ManeuverPlan& plan, double nowMjd);
std::string ManeuverJson(const ManeuverPlan& plan, double nowMjd);

}  // namespace burnwise::client
