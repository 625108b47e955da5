/*
 * Forgets what earlier steps measured, learnt and commanded, without sending the host any command.
 */
#include "autopilot/Autopilot.h"

void Autopilot::Reset() {
  for (int axis = 0; axis < 3; ++axis) {
    errorAngle[axis] = 0.0;
    // Not 0, as the control law divides by it before anything is learnt.
    effectiveness[axis] = 1.0;
    thrustLevel[axis] = 0.0;
  }
  lastAngularVel = {0.0, 0.0, 0.0};
  lastStepLength = 1.0;
  attitudeHistory = {};
  mainEngineByAutopilot = false;
  commandedGroups = 0;
  warpMemory = {};
  undirectedReported.reset();
}
