// The pieces every maneuver is built of: coasting, choosing the time of a
// burn, and adding a sized burn as the plan's next leg.
#pragma once

#include <functional>

#include "tools/client/ManeuverPlanner.h"

namespace burnwise::client::legs {

// The start's state coasted to seconds (after the vessel's date).
std::optional<orbit::State> Coast(const PlanStart& from, double seconds);

// The impulse time of a burn at `at` on the orbit of from, for a burn of
// about deltaV: late enough for its start to keep kTurnSeconds after
// from.seconds. None, with refusal set, when the orbit has no such point.
std::optional<double> ImpulseTime(const PlanStart& from, const BurnTime& at, double deltaV,
                                  std::string& refusal);

// The impulse time at which the orbit of from first reaches direction u
// (projected on its plane) late enough for a burn of about deltaV.
double TimeAtDirection(const PlanStart& from, const orbit::Vec3& u, double deltaV);

// Sizes the burn of impulse dv at impulseSeconds (state there: before) for
// aim, appends it to plan and moves plan.end past it. False, with
// plan.refusal set, when the tank does not hold it or it starts too soon.
bool AddLeg(ManeuverPlan& plan, const std::string& what, double impulseSeconds,
            const orbit::State& before, const orbit::Vec3& dv, const orbit::BurnAim& aim);

// A burn as an impulse at a state: the change, what it is for, its line.
struct Impulse {
  orbit::Vec3 dv;
  orbit::BurnAim aim;
  std::string what;
};
using ImpulseAt = std::function<Impulse(const orbit::State&)>;
// Places the burn at `at` (placed once for a guess of its size, then again
// for its size) and adds it; false with plan.refusal set.
bool AddPlacedLeg(ManeuverPlan& plan, const BurnTime& at, const ImpulseAt& impulse);

// Speed and direction helpers at a state.
orbit::Vec3 Normal(const orbit::State& s);
// The velocity of a speed along the horizontal in the plane of normal n.
orbit::Vec3 Horizontal(const orbit::State& s, const orbit::Vec3& n, double speed);

// "300.0 km" for a radius about the start's body.
std::string AltitudeText(const PlanStart& s, double radius);

}  // namespace burnwise::client::legs
