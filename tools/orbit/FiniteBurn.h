// Finite burns as the autopilot flies them: constant thrust along a
// direction fixed in the burn frame (x outward, y prograde, z normal, built
// anew from the state at every instant), the mass falling at thrust over
// exhaust velocity. Integrated numerically (two-body gravity plus thrust),
// and sized so that the burn leaves the vessel on the orbit that an impulse
// would.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "tools/orbit/TwoBody.h"

namespace burnwise::orbit {

struct Engine {
  double thrust = 0;           // N
  double exhaustVelocity = 0;  // m/s
};

// Burn-frame axes of a state: x outward, y prograde, z normal (along r x v).
struct BurnAxes {
  Vec3 outward, prograde, normal;
};
std::optional<BurnAxes> MakeBurnAxes(const State& s);
Vec3 BurnToInertial(const BurnAxes& f, const Vec3& d);
Vec3 InertialToBurn(const BurnAxes& f, const Vec3& v);

struct FlownBurn {
  State end;
  double massEnd = 0;  // kg
};
// Flies the engine for seconds from state s and mass m along unit burn-frame
// direction dir.
FlownBurn FlyBurn(const State& s, double mass, const Vec3& dir, double seconds, double mu,
                  const Engine& engine);

// Seconds the engine needs to give deltaV starting at mass m.
double BurnSeconds(const Engine& engine, double mass, double deltaV);

struct SizedBurn {
  Vec3 dir;                // unit, burn frame at the impulse point
  double deltaV = 0;       // m/s the engine gives (rocket equation)
  double leadSeconds = 0;  // start before the impulse time: half the delta-v before it
  double seconds = 0;      // burn length
  State end;               // at the end of the burn
  double massEnd = 0;      // kg
  double residual = 0;     // what the aim left unmet, in its own units (m/s)
};

// What a burn is for, as numbers that are zero when it is met (each in m/s
// or scaled to it): given the state at the burn's end and the seconds from
// the impulse time to that end.
using BurnAim = std::function<std::vector<double>(const State& end, double secondsAfterImpulse)>;

// The aim of an impulse dv applied at state s: the velocity it gives,
// coasted back from the burn's end to the impulse time.
BurnAim MatchImpulse(const State& s, const Vec3& dv, double mu);

// The burn centred (in delta-v) on the impulse time of state s that meets
// the aim: it starts from the impulsive change dv (inertial, m/s) and
// corrects the command in the burn frame of the impulse point by
// Gauss-Newton steps, each burn flown by FlyBurn.
SizedBurn SizeFiniteBurn(const State& s, double mass, const Vec3& dv, double mu,
                         const Engine& engine, const BurnAim& aim);

}  // namespace burnwise::orbit
