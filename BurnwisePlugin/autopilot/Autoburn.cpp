// Placeholder until autoburn and the time-acceleration limit land.
#include "core/BurnwiseCore.h"

void BurnwiseCore::StopAutopilotThrust() {}
void BurnwiseCore::LimitTimeAcceleration(const ManeuverData&, double, double) {}
void BurnwiseCore::ControlMainEngine(const ManeuverData&, double) {}
