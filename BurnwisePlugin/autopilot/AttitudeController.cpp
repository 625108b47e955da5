// Placeholder until the attitude controller lands.
#include "core/BurnwiseCore.h"

double lastStepLength = 1.0;

void BurnwiseCore::AttitudeStep(const ManeuverData& maneuver, double dt, double timeAcc) {
  (void)maneuver; (void)dt; (void)timeAcc;
}

void BurnwiseCore::ControlAxis(THGROUP_TYPE, THGROUP_TYPE, double, double, double, double, double,
                               double& level) {
  level = 0.0;
}

void BurnwiseCore::ToggleAutoAttitude() { autoAttitude = !autoAttitude; }
