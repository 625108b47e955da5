// What the attitude step remembers of its last measurement, so that a rate
// or an angular acceleration is only ever a difference over exactly the
// one step before, of the same vessel flying the same maneuver; and which
// way each pair turns the vessel.
#pragma once

#include "host/api/HostApi.h"
#include "plan/ManeuverData.h"

struct AttitudeHistory {
  bool measured = false;  // the core's errorAngle and lastAngularVel hold a measurement
  bool angleMeasured[3] = {false, false, false};  // per axis: yaw, pitch, bank
  // Per axis: the error angle's rate over the last step, rad/s, when it
  // had one (a step that continued the one before).
  bool rateMeasured[3] = {false, false, false};
  double angleRate[3] = {0.0, 0.0, 0.0};
  double nextStepTime = 0.0;       // s: simulation time at which the step after it begins
  const VESSEL* vessel = nullptr;  // the vessel measured
  ManeuverData maneuver{};         // the record it was measured against
  // Per axis (yaw, pitch, bank): which group of the pair the last step fired
  // (+1 the second, -1 the first, 0 none), and the learnt sign of the turn
  // rate about the axis's vessel axis (y, x, z) that the second group
  // gives (0 until learnt).
  int fired[3] = {0, 0, 0};
  int secondTurns[3] = {0, 0, 0};
};

// Whether two records describe the same burn (fields that are not numbers
// count as equal to themselves).
inline bool SameManeuver(const ManeuverData& a, const ManeuverData& b) {
  auto same = [](double x, double y) { return x == y || (x != x && y != y); };
  return a.refBody == b.refBody && same(a.mjdStart, b.mjdStart) && same(a.mjdEnd, b.mjdEnd) &&
         same(a.thrustDir.x, b.thrustDir.x) && same(a.thrustDir.y, b.thrustDir.y) &&
         same(a.thrustDir.z, b.thrustDir.z);
}
