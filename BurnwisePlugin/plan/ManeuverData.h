// One planned burn, and the word that names its direction.
#pragma once

#include "host/api/HostTypes.h"

struct ManeuverData {
  double mjdStart;    // MJD at which the burn begins, days
  double mjdEnd;      // MJD at which the burn ends, days
  OBJHANDLE refBody;  // body the burn frame is built from; may be empty
  VECTOR3 thrustDir;  // burn frame: x outward, y prograde, z orbit normal; not normalised
  double deltaV;      // planned velocity change, m/s; stored and sent back only
};

// "Prograde", "Retrograde", "Orbit Normal", "Orbit Antinormal",
// "Orbit Outward", "Orbit Inward" or "Mixed".
const char* DirectionTypeWord(const VECTOR3& thrustDir);
