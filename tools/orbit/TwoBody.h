// Two-body motion: classical elements from a state and back, propagation by
// Kepler's equation in universal variables (closed and open orbits alike),
// vis-viva. Frames: any right-handed inertial frame; angles are measured
// about its z axis.
#pragma once

#include <optional>

#include "tools/orbit/Vector3.h"

namespace burnwise::orbit {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2 * kPi;
// Below this eccentricity the orbit counts as circular (no periapsis), and
// below this sine of the inclination as equatorial (no node).
inline constexpr double kCircularEccentricity = 1e-9;
inline constexpr double kEquatorialSine = 1e-9;

struct State {
  Vec3 r;  // m
  Vec3 v;  // m/s
};

struct Elements {
  double a = 0;             // m, negative for open orbits
  double e = 0;             //
  double i = 0;             // rad, [0, pi]
  double node = 0;          // rad, longitude of the ascending node; 0 when equatorial
  double argPeriapsis = 0;  // rad; from the node (or the x axis), 0 when circular
  double trueAnomaly = 0;   // rad, [0, 2 pi); from the periapsis (or the node, or x)
};

Elements ElementsFromState(const State& s, double mu);
State StateFromElements(const Elements& el, double mu);

// The state dt seconds later (dt may be negative). None when the state is
// degenerate (no angular momentum) or the iteration does not converge.
std::optional<State> Propagate(const State& s, double mu, double dt);

// True anomaly (rad) of mean anomaly M on a closed orbit, by Kepler's
// equation.
double TrueAnomalyFromMean(double M, double e);

// Speed at radius r on an orbit of semi-major axis a.
double VisVivaSpeed(double mu, double r, double a);
// Period of a closed orbit.
double Period(double mu, double a);

// Seconds until the body has moved on by angle (rad, taken modulo 2 pi) along
// its closed orbit from where it is now: in [0, period).
double SecondsToAdvance(const State& s, double mu, double angle);
// The angle (rad, [0, 2 pi)) from the position now to direction u, measured
// in the orbit plane in the direction of motion; u is projected on the plane.
double AngleToDirection(const State& s, const Vec3& u);

}  // namespace burnwise::orbit
