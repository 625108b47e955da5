// What each kind of maneuver burn is for, as aims for SizeFiniteBurn: each
// misses by numbers in m/s (or scaled to m/s) that are zero when it is met.
#pragma once

#include "tools/orbit/FiniteBurn.h"

namespace burnwise::orbit {

// A circular orbit of radius (m) in the plane of normal n (unit).
BurnAim AimCircular(double mu, const Vec3& n, double radius);

// An orbit in the plane of n whose apsis far from the burn is at radius
// (m): its apoapsis when radius lies above the burn point rBurn, else its
// periapsis.
BurnAim AimApsis(double mu, const Vec3& n, double radius, double rBurn);

// The orbit of state s turned into the plane of normal n: same energy, new
// plane (a long burn's arc leaves no room to keep the shape as well).
BurnAim AimPlane(double mu, const State& s, const Vec3& n);

// The inclination i (rad) with the energy of state s, wherever the node
// ends up.
BurnAim AimInclination(double mu, const State& s, double i);

// At position target (m) seconds after the impulse time.
BurnAim AimPosition(double mu, const Vec3& target, double seconds);

// Moving as the target does (its state at the impulse time) once the burn
// has ended.
BurnAim AimVelocity(double mu, const State& target);

}  // namespace burnwise::orbit
