/*
 * Finds when a burn can happen on the orbit the plan has reached, then sizes it as a finite burn
 * and appends it. plan.end is the shared state: each added leg moves it to the end of that burn,
 * so the next search, coast and sizing start from there. Times count from the vessel's date, while
 * waits and coasts are measured from the start's own seconds. A failure leaves its reason in the
 * refusal text and leaves legs and end as they were.
 */
#include "tools/client/ManeuverLegs.h"

#include <cmath>
#include <cstdio>

#include "tools/client/Printf.h"

namespace burnwise::client::legs {
namespace {

// An orbit rounder than this has no apsis to aim a burn at.
constexpr double kLeastApsisEccentricity = 1e-4;
constexpr double kLeadMargin = 1.1;

// Seconds from a burn's start to its impulse point, with room for the
// finite burn, which comes out a little longer than the impulse.
double LeadSeconds(const PlanStart& from, double deltaV) {
  // Burns are centred in delta-v, so half of it is spent before the impulse point. A first half of
  // 100 s gives a lead of 100 * 1.1 + 1 = 111 s.
  return orbit::BurnSeconds(from.engine, from.mass, deltaV / 2) * kLeadMargin + 1;
}

}  // namespace

std::optional<orbit::State> Coast(const PlanStart& from, double seconds) {
  // Propagate takes a duration, so the start's own offset from the vessel's date comes off first.
  return orbit::Propagate(from.state, from.mu, seconds - from.seconds);
}

std::optional<double> ImpulseTime(const PlanStart& from, const BurnTime& at, double deltaV,
                                  std::string& refusal) {
  const double lead = LeadSeconds(from, deltaV);
  // The turn comes first, then the lead: with from.seconds 1000 and a lead of 111 s, the earliest
  // impulse is at 1231 s.
  const double earliest = from.seconds + kTurnSeconds + lead;
  if (at.kind == BurnTime::kEarliest) return earliest;
  if (at.kind == BurnTime::kAfter) {
    const double t = from.seconds + at.seconds;
    // With a lead of 111 s, +200 s would start the burn after 89 s, less than the 120 s needed to
    // turn, and is refused.
    if (t < earliest) {
      refusal = Printf(
          "refused: a burn at +%.1f s would start %.1f s after the plan's start; it "
          "needs at least %.0f s to turn the vessel",
          at.seconds, at.seconds - lead, kTurnSeconds);
      return std::nullopt;
    }
    return t;
  }
  const orbit::Elements el = orbit::ElementsFromState(from.state, from.mu);
  // The negated comparisons also refuse a NaN eccentricity. Open orbits are refused because the
  // search below steps by whole periods.
  if (!(el.e >= kLeastApsisEccentricity) || !(el.e < 1)) {
    refusal =
        Printf("refused: the orbit (e = %.2g) has no apsis to burn at; give --at +SECONDS", el.e);
    return std::nullopt;
  }
  const double angle =
      (at.kind == BurnTime::kApoapsis ? orbit::kPi : orbit::kTwoPi) - el.trueAnomaly;
  // Adding whole periods stays on the same apsis: with a first pass at 100 s, an earliest time of
  // 231 s and a period of 5400 s, the burn goes to 5500 s.
  double t = from.seconds + orbit::SecondsToAdvance(from.state, from.mu, angle);
  while (t < earliest) t += orbit::Period(from.mu, el.a);
  return t;
}

double TimeAtDirection(const PlanStart& from, const orbit::Vec3& u, double deltaV) {
  const double lead = LeadSeconds(from, deltaV);
  const double angle = orbit::AngleToDirection(from.state, u);
  // As with an apsis, a pass that comes too soon is put off by whole periods, so the orbit has to
  // be closed.
  double t = from.seconds + orbit::SecondsToAdvance(from.state, from.mu, angle);
  const double period = orbit::Period(from.mu, orbit::ElementsFromState(from.state, from.mu).a);
  while (t < from.seconds + kTurnSeconds + lead) t += period;
  return t;
}

bool AddLeg(ManeuverPlan& plan, const std::string& what, double impulseSeconds,
            const orbit::State& before, const orbit::Vec3& dv, const orbit::BurnAim& aim) {
  // This is a reference to plan.end, so whatever needs the old state, time or mass must be read
  // before the assignments at the bottom.
  const PlanStart& from = plan.end;
  PlanLeg leg;
  leg.what = what;
  leg.impulseSeconds = impulseSeconds;
  leg.before = before;
  leg.massBefore = from.mass;
  leg.burn = orbit::SizeFiniteBurn(before, from.mass, dv, from.mu, from.engine, aim);
  // Written so that a NaN delta-v fails too.
  if (!(leg.burn.deltaV > 0) || !std::isfinite(leg.burn.seconds)) {
    plan.refusal = "refused: " + what + ": no burn can be sized for it";
    return false;
  }
  const double burnt = from.mass - leg.burn.massEnd;
  // Burning down to exactly the empty mass is allowed. With 1000 kg now and 800 kg empty, a burn
  // ending at 750 kg is refused: it needs 250 kg and 200 kg are left.
  if (!(leg.burn.massEnd >= from.emptyMass)) {
    plan.refusal = "refused: " + what +
                   Printf(": %.1f m/s needs %.1f kg of propellant", leg.burn.deltaV, burnt) +
                   Printf(", the vessel has %.1f kg left", from.mass - from.emptyMass);
    return false;
  }
  // The time was chosen with an estimated lead; this checks the lead of the sized burn. The small
  // tolerance keeps rounding from refusing a burn placed exactly at the limit.
  if (leg.StartSeconds() < from.seconds + kTurnSeconds - 1e-6) {
    plan.refusal = "refused: " + what +
                   Printf(
                       ": the burn would start %.1f s after the one before it ends; it needs "
                       "%.0f s to turn the vessel",
                       leg.StartSeconds() - from.seconds, kTurnSeconds);
    return false;
  }
  plan.legs.push_back(leg);
  // The next leg starts where the finite burn ends, not at its impulse point.
  plan.end.state = leg.burn.end;
  plan.end.seconds = leg.EndSeconds();
  plan.end.mass = leg.burn.massEnd;
  return true;
}

bool AddPlacedLeg(ManeuverPlan& plan, const BurnTime& at, const ImpulseAt& impulse) {
  // The size of a burn depends on where it happens, and the earliest time depends on its size. The
  // first pass places it as if it had no delta-v, only to learn its size; the second places it
  // with that size, computes the impulse afresh at the new state and adds it.
  double estimate = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const auto t = ImpulseTime(plan.end, at, estimate, plan.refusal);
    if (!t) return false;
    const auto s = Coast(plan.end, *t);
    if (!s) {
      plan.refusal = "refused: the orbit cannot be propagated";
      return false;
    }
    const Impulse i = impulse(*s);
    if (pass == 1) return AddLeg(plan, i.what, *t, *s, i.dv, i.aim);
    estimate = orbit::Norm(i.dv);
  }
  return false;
}

orbit::Vec3 Normal(const orbit::State& s) { return orbit::Unit(orbit::Cross(s.r, s.v)); }

orbit::Vec3 Horizontal(const orbit::State& s, const orbit::Vec3& n, double speed) {
  // n x r points along the motion when n is the orbit's normal: r along x and n along z give y.
  // For another plane's n, the result lies in that plane.
  return orbit::Unit(orbit::Cross(n, s.r)) * speed;
}

std::string AltitudeText(const PlanStart& s, double radius) {
  return Printf("%.1f km", (radius - s.bodyRadius) / 1000);
}

}  // namespace burnwise::client::legs
