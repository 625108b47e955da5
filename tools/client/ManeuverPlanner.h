// Maneuvers as whole plans: each burn placed on the orbit the burns before
// it leave, sized as a finite burn of the vessel's engines with the mass
// those burns leave, centred (in delta-v) on its impulse point.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/orbit/BurnAims.h"

namespace burnwise::client {

// Where a maneuver starts: the state at seconds after the vessel's date,
// with the mass and engines then.
struct PlanStart {
  orbit::State state;
  double seconds = 0;
  double mass = 0;       // kg
  double emptyMass = 0;  // kg: what no burn can burn
  double mu = 0;
  double bodyRadius = 0;  // m
  orbit::Engine engine;
};

struct PlanLeg {
  std::string what;           // one line: what the burn does
  double impulseSeconds = 0;  // from the vessel's date
  orbit::State before;        // coasted to the impulse point
  double massBefore = 0;
  orbit::SizedBurn burn;
  double StartSeconds() const { return impulseSeconds - burn.leadSeconds; }
  double EndSeconds() const { return StartSeconds() + burn.seconds; }
};

struct ManeuverPlan {
  std::vector<PlanLeg> legs;
  std::string summary;  // one line
  std::string refusal;  // when set, there is no plan: why, in one line
  std::string json;     // extra members of the --json object ("name": value, ...)
  PlanStart end;        // after the last burn
};

// Seconds a burn's start keeps from the start of the plan or from the end
// of the burn before it: time to turn the vessel.
inline constexpr double kTurnSeconds = 120;

// --at: "apoapsis", "periapsis" or "+SECONDS" (after the plan's start).
struct BurnTime {
  enum Kind { kApoapsis, kPeriapsis, kAfter, kEarliest } kind = kEarliest;
  double seconds = 0;
};
std::optional<BurnTime> ParseBurnTime(const std::string& text);

ManeuverPlan PlanCircularize(const PlanStart& start, const BurnTime& at);
// The apsis opposite the burn point moved to altitude (m): apoapsis true
// for the apoapsis.
ManeuverPlan PlanApsis(const PlanStart& start, bool apoapsis, double altitude, const BurnTime& at);
ManeuverPlan PlanHohmann(const PlanStart& start, double altitude, std::optional<BurnTime> at);
ManeuverPlan PlanBielliptic(const PlanStart& start, double altitude, double viaAltitude,
                            std::optional<BurnTime> at);
ManeuverPlan PlanInclination(const PlanStart& start, double inclination);
// Into the plane of normal n (unit), named target in the texts.
ManeuverPlan PlanMatchPlane(const PlanStart& start, const orbit::Vec3& n,
                            const std::string& target);

// A target's state at seconds after the vessel's date.
using TargetMotion = std::function<std::optional<orbit::State>(double seconds)>;
ManeuverPlan PlanRendezvous(const PlanStart& start, const TargetMotion& target,
                            const std::string& name);

// What the plan's burns cost and do, impulsively, for the texts: delta-v
// of a Hohmann and a bi-elliptic transfer between circular orbits.
double HohmannDeltaV(double mu, double r1, double r2);
double BiellipticDeltaV(double mu, double r1, double r2, double rVia);

}  // namespace burnwise::client
