// The attitude thruster groups of the controlled vessel, all six.
#pragma once

#include "host/api/Vessel.h"

inline constexpr THGROUP_TYPE kAttitudeGroupList[] = {THGROUP_ATT_BANKLEFT, THGROUP_ATT_BANKRIGHT,
                                                      THGROUP_ATT_PITCHUP,  THGROUP_ATT_PITCHDOWN,
                                                      THGROUP_ATT_YAWLEFT,  THGROUP_ATT_YAWRIGHT};
