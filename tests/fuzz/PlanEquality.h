// Exact equality of stored plans and target lists, for the harnesses'
// before-and-after checks: numbers compared bit for bit, so that a NaN
// equals itself and 0 differs from -0.
#pragma once

#include <cstring>
#include <list>
#include <string>

#include "plan/ManeuverData.h"

namespace burnwise::fuzz {

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool Same(const ManeuverData& a, const ManeuverData& b) {
  return SameBits(a.mjdStart, b.mjdStart) && SameBits(a.mjdEnd, b.mjdEnd) &&
         a.refBody == b.refBody && SameBits(a.thrustDir.x, b.thrustDir.x) &&
         SameBits(a.thrustDir.y, b.thrustDir.y) && SameBits(a.thrustDir.z, b.thrustDir.z) &&
         SameBits(a.deltaV, b.deltaV);
}

inline bool Same(const std::list<ManeuverData>& a, const std::list<ManeuverData>& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (!Same(*i, *j)) return false;
  }
  return true;
}

inline bool Same(const std::list<std::string>& a, const std::list<std::string>& b) {
  return a == b;
}

}  // namespace burnwise::fuzz
