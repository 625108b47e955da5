#include "plan/ManeuverData.h"

namespace {

// Just short of 1, so that a unit vector off by rounding still counts.
constexpr double kAlong = 0.9999999999;
constexpr double kAgainst = -0.9999999999;

}  // namespace

const char* DirectionTypeWord(const VECTOR3& thrustDir) {
  // The order matters: a vector that passes two tests takes the first word.
  if (thrustDir.y >= kAlong) return "Prograde";
  if (thrustDir.y <= kAgainst) return "Retrograde";
  if (thrustDir.z >= kAlong) return "Orbit Normal";
  if (thrustDir.z <= kAgainst) return "Orbit Antinormal";
  if (thrustDir.x >= kAlong) return "Orbit Outward";
  if (thrustDir.x <= kAgainst) return "Orbit Inward";
  return "Mixed";
}
