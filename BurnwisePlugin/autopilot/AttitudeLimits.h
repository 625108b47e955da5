// Figures of the attitude controller that the time-acceleration limit
// shares with it.
#pragma once

// Top rate of turn the controller builds, rad/s at time acceleration 1;
// divided by the factor.
inline constexpr double kTopTurnRate = 0.05;
// An error angle this small is lined up: nothing fires, rad (0.01 degrees).
inline constexpr double kAlignedAngle = 0.00017;
