/*
 * Flies the planned burns one after another from the vessel's present state, coasting between
 * them. out.end carries state, time and mass from each burn to the next, so the order of the plan
 * matters. A burn lasts as long as its window says; its deltaV is not used. On a refusal the legs
 * flown so far stay in the result.
 */
#include "tools/client/PlanPrediction.h"

#include <algorithm>
#include <cmath>

namespace burnwise::client {

PlanStart StartNow(const Situation& s) {
  PlanStart p;
  p.state = s.vessel.state;
  p.seconds = 0;
  p.mass = s.Mass();
  p.emptyMass = s.vessel.propulsion.emptyMass;
  p.mu = s.mu;
  p.bodyRadius = s.body->radius;
  p.engine = s.Engine();
  return p;
}

PlanPrediction PredictPlan(const Situation& s, const std::vector<PlannedBurn>& plan) {
  PlanPrediction out;
  out.end = StartNow(s);
  const double now = s.NowMjd();
  for (const PlannedBurn& b : plan) {
    if (!(b.mjdEnd > now)) continue;
    if (b.refBodyName != s.body->name) {
      out.refusal = "refused: a planned burn is about " + b.refBodyName + ", the vessel about " +
                    s.body->name;
      return out;
    }
    FlownLeg leg;
    leg.burn = b;
    // A burn already under way starts at 0, and one that overlaps the previous burn starts where
    // that ended. A start 0.001 days ago gives -86.4 s, raised to 0.
    leg.startSeconds = std::max(out.end.seconds, (b.mjdStart - now) * 86400.0);
    leg.endSeconds = (b.mjdEnd - now) * 86400.0;
    const auto atStart = orbit::Propagate(out.end.state, s.mu, leg.startSeconds - out.end.seconds);
    const double len = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    // The negated comparisons refuse NaN as well.
    if (!atStart || !(len > 0) || !(leg.endSeconds >= leg.startSeconds)) {
      out.refusal = "refused: the stored plan holds a burn that cannot be flown";
      return out;
    }
    leg.atStart = *atStart;
    const orbit::FlownBurn flown =
        orbit::FlyBurn(*atStart, out.end.mass, {b.x / len, b.y / len, b.z / len},
                       leg.endSeconds - leg.startSeconds, s.mu, out.end.engine);
    leg.atEnd = flown.end;
    out.end.state = flown.end;
    out.end.seconds = leg.endSeconds;
    out.end.mass = std::max(flown.massEnd, out.end.emptyMass);
    out.legs.push_back(leg);
  }
  return out;
}

}  // namespace burnwise::client
