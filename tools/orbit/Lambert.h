// Lambert's problem: the orbit from r1 to r2 in a given time, by the
// universal-variable method, the short or long way round, no full
// revolutions.
#pragma once

#include <optional>

#include "tools/orbit/Vector3.h"

namespace burnwise::orbit {

struct LambertArc {
  Vec3 v1;  // m/s at r1
  Vec3 v2;  // m/s at r2
};

// prograde: the transfer moves the way positive z turns (its angular
// momentum has z >= 0); for orbits in the x-y plane that picks the way
// round. None for a transfer angle of 0 or 180 degrees (no plane) or no
// solution.
std::optional<LambertArc> SolveLambert(const Vec3& r1, const Vec3& r2, double seconds, double mu,
                                       bool prograde = true);

}  // namespace burnwise::orbit
