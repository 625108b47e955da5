// Holding every attitude thruster group of the controlled vessel at 0,
// as the autopilot does in a step without a maneuver to fly.
#pragma once

#include <initializer_list>

#include "host/api/Vessel.h"

inline void HoldAttitudeGroups(const VESSEL& vessel) {
  for (THGROUP_TYPE g : {THGROUP_ATT_BANKLEFT, THGROUP_ATT_BANKRIGHT, THGROUP_ATT_PITCHUP,
                         THGROUP_ATT_PITCHDOWN, THGROUP_ATT_YAWLEFT, THGROUP_ATT_YAWRIGHT}) {
    vessel.SetThrusterGroupLevel(g, 0.0);
  }
}
