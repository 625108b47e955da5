// Maneuvers in the orbit's plane: circularize, move an apsis, Hohmann and
// bi-elliptic transfers.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/client/ManeuverLegs.h"
#include "tools/client/Printf.h"

namespace burnwise::client {
namespace {

using orbit::State;
using orbit::Vec3;

// Radius ratios between which a bi-elliptic transfer can beat Hohmann's:
// never below the first, with any higher apoapsis above the second.
constexpr double kBiellipticNever = 11.94;
constexpr double kBiellipticAlways = 15.58;
// The most tries PlanHohmann makes at its final orbit, and the miss in semi-major axis at which it
// stops early.
constexpr int kTransferRounds = 4;
constexpr double kTransferMiss = 1;  // m

// Appends the burn at `at` that makes the burn point an apsis and puts the
// opposite one at radius: its speed there by vis-viva.
bool AddApsisLeg(ManeuverPlan& plan, const BurnTime& at, double radius, const char* which) {
  // plan.end is the state the previous leg left, so legs added one after another chain into a
  // transfer.
  const double mu = plan.end.mu;
  const std::string what = std::string(which) + " to " + legs::AltitudeText(plan.end, radius);
  return legs::AddPlacedLeg(plan, at, [&](const State& s) {
    const double r = orbit::Norm(s.r);
    const Vec3 n = legs::Normal(s);
    // Vis-viva with the semi-major axis (r + radius) / 2. With mu = 1, r = 1 and radius = 3 the
    // speed is sqrt(6 / 4) = 1.22 against 1 for a circle; radius = r gives exactly the circular
    // speed. The velocity must be horizontal, or the burn point would not be an apsis.
    const Vec3 v = legs::Horizontal(s, n, std::sqrt(2 * mu * radius / (r * (r + radius))));
    return legs::Impulse{v - s.v, orbit::AimApsis(mu, n, radius, r), what};
  });
}

bool AddCircularizeLeg(ManeuverPlan& plan, const BurnTime& at) {
  const double mu = plan.end.mu;
  const PlanStart& start = plan.end;
  return legs::AddPlacedLeg(plan, at, [&](const State& s) {
    const Vec3 n = legs::Normal(s);
    const double r = orbit::Norm(s.r);
    // Aiming for a purely horizontal velocity also removes the radial speed, so this works away
    // from an apsis too, at a higher cost.
    return legs::Impulse{legs::Horizontal(s, n, std::sqrt(mu / r)) - s.v,
                         orbit::AimCircular(mu, n, r),
                         "circularize at " + legs::AltitudeText(start, r)};
  });
}

// The leg helpers read mu and the body's radius from plan.end, so it has to be set before the
// first leg is added.
ManeuverPlan Begin(const PlanStart& start) {
  ManeuverPlan plan;
  plan.end = start;
  return plan;
}

// The first burn of a transfer: where the orbit is nearly circular at once,
// otherwise at the apsis from which the transfer starts.
BurnTime TransferStart(const PlanStart& start, double radius) {
  const orbit::Elements el = orbit::ElementsFromState(start.state, start.mu);
  if (el.e < 1e-3) return {};
  // An outward transfer leaves from periapsis, where the vessel is fastest and a burn raises the
  // far side most; an inward one leaves from apoapsis. With a semi-major axis of 7000 km, a target
  // radius of 8000 km selects periapsis.
  return {radius > el.a ? BurnTime::kPeriapsis : BurnTime::kApoapsis, 0};
}

// Sums the planned burns, not the ideal impulses that HohmannDeltaV and BiellipticDeltaV give.
double TotalDeltaV(const ManeuverPlan& plan) {
  double sum = 0;
  for (const PlanLeg& l : plan.legs) sum += l.burn.deltaV;
  return sum;
}

}  // namespace

std::optional<BurnTime> ParseBurnTime(const std::string& text) {
  if (text == "apoapsis") return BurnTime{BurnTime::kApoapsis, 0};
  if (text == "periapsis") return BurnTime{BurnTime::kPeriapsis, 0};
  if (text.size() > 1 && text[0] == '+') {
    char* end = nullptr;
    const double s = std::strtod(text.c_str() + 1, &end);
    // The number must run to the end of the text: "+90" is 90 s from now, while "+90s", "+-5",
    // "+inf" and "+nan" are rejected.
    if (*end == '\0' && std::isfinite(s) && s >= 0) return BurnTime{BurnTime::kAfter, s};
  }
  return std::nullopt;
}

// Ideal impulses between two circular orbits. The absolute values make it hold inward as well as
// outward.
double HohmannDeltaV(double mu, double r1, double r2) {
  const double at = (r1 + r2) / 2;
  return std::fabs(orbit::VisVivaSpeed(mu, r1, at) - std::sqrt(mu / r1)) +
         std::fabs(std::sqrt(mu / r2) - orbit::VisVivaSpeed(mu, r2, at));
}

// The middle term is the burn at rb that moves the periapsis from r1 to r2. With rb = r2 the last
// term vanishes and the sum equals Hohmann's.
double BiellipticDeltaV(double mu, double r1, double r2, double rb) {
  const double a1 = (r1 + rb) / 2, a2 = (r2 + rb) / 2;
  return std::fabs(orbit::VisVivaSpeed(mu, r1, a1) - std::sqrt(mu / r1)) +
         std::fabs(orbit::VisVivaSpeed(mu, rb, a2) - orbit::VisVivaSpeed(mu, rb, a1)) +
         std::fabs(orbit::VisVivaSpeed(mu, r2, a2) - std::sqrt(mu / r2));
}

ManeuverPlan PlanCircularize(const PlanStart& start, const BurnTime& at) {
  ManeuverPlan plan = Begin(start);
  if (!AddCircularizeLeg(plan, at)) return plan;
  plan.summary = "circularize: " + Printf("%.2f m/s in one burn", TotalDeltaV(plan));
  return plan;
}

ManeuverPlan PlanApsis(const PlanStart& start, bool apoapsis, double altitude, const BurnTime& at) {
  ManeuverPlan plan = Begin(start);
  const double radius = start.bodyRadius + altitude;
  // Where the burn point is decides which apsis is the opposite one.
  std::string refusal;
  // This coast serves only the check below; AddApsisLeg places the burn itself.
  const auto t = legs::ImpulseTime(start, at, 0, refusal);
  if (!t) return plan.refusal = refusal, plan;
  const auto s = legs::Coast(start, *t);
  if (!s) return plan.refusal = "refused: the orbit cannot be propagated", plan;
  const double r = orbit::Norm(s->r);
  // Burning at a radius of 7000 km, a periapsis of 7200 km is refused because the burn point would
  // become the apoapsis instead. Equal radii pass and give a circle.
  if (apoapsis ? radius < r : radius > r) {
    plan.refusal = "refused: an " + std::string(apoapsis ? "apoapsis" : "periapsis") + " at " +
                   legs::AltitudeText(start, radius) + " would lie " +
                   (apoapsis ? "below" : "above") + " the burn point at " +
                   legs::AltitudeText(start, r);
    return plan;
  }
  if (!AddApsisLeg(plan, at, radius, apoapsis ? "apoapsis" : "periapsis")) return plan;
  plan.summary = std::string(apoapsis ? "apoapsis" : "periapsis") + " to " +
                 legs::AltitudeText(start, radius) +
                 Printf(": %.2f m/s in one burn", TotalDeltaV(plan));
  return plan;
}

ManeuverPlan PlanHohmann(const PlanStart& start, double altitude, std::optional<BurnTime> at) {
  const double r2 = start.bodyRadius + altitude;
  const BurnTime first = at ? *at : TransferStart(start, r2);
  const bool up = r2 > orbit::Norm(start.state.r);
  // The second burn's arc lifts or sinks the circle it leaves a little: the
  // first burn aims its apsis off by what the last try missed.
  ManeuverPlan plan;
  double aimedAt = r2;
  for (int round = 0; round < kTransferRounds; ++round) {
    // Each try starts over from the vessel's own state; otherwise its legs would be added to those
    // of the last try.
    plan = Begin(start);
    if (!AddApsisLeg(plan, first, aimedAt, up ? "raise apoapsis" : "lower periapsis")) return plan;
    if (!AddCircularizeLeg(plan, {up ? BurnTime::kApoapsis : BurnTime::kPeriapsis, 0})) {
      return plan;
    }
    // If a 7000 km target comes out as 7000.3 km, the next try aims 300 m lower, at 6999.7 km.
    // After the last round the plan is kept whatever the miss.
    const double missed = orbit::ElementsFromState(plan.end.state, start.mu).a - r2;
    if (std::fabs(missed) < kTransferMiss) break;
    aimedAt -= missed;
  }
  // The leg was labelled with the corrected aim; the text should name the altitude that was asked
  // for.
  plan.legs[0].what = std::string(up ? "raise apoapsis" : "lower periapsis") + " to " +
                      legs::AltitudeText(start, r2);
  // The radius where the first burn happens, which on an eccentric orbit can differ from the one
  // at the start. Larger over smaller gives the same ratio both ways: 7000 to 42000 km and back
  // are both 6, well under 11.94.
  const double r1 = orbit::Norm(plan.legs[0].before.r);
  const double ratio = std::max(r1, r2) / std::min(r1, r2);
  std::string cheaper;
  if (ratio < kBiellipticNever) {
    cheaper = Printf("cheaper than any bi-elliptic transfer (radius ratio %.2f < 11.94)", ratio);
  } else if (ratio > kBiellipticAlways) {
    cheaper = Printf(
        "a bi-elliptic transfer through any higher apoapsis is cheaper (radius ratio "
        "%.2f > 15.58): see plan bielliptic",
        ratio);
  } else {
    cheaper = Printf(
        "a bi-elliptic transfer through a high enough apoapsis is cheaper (radius "
        "ratio %.2f): see plan bielliptic",
        ratio);
  }
  plan.summary = "hohmann to " + legs::AltitudeText(start, r2) +
                 Printf(": %.2f m/s in two burns; ", TotalDeltaV(plan)) + cheaper;
  return plan;
}

ManeuverPlan PlanBielliptic(const PlanStart& start, double altitude, double viaAltitude,
                            std::optional<BurnTime> at) {
  ManeuverPlan plan = Begin(start);
  const double r2 = start.bodyRadius + altitude, rb = start.bodyRadius + viaAltitude;
  const double r1 = orbit::Norm(start.state.r);
  // An apoapsis level with the higher of the two is still accepted. r1 is the vessel's distance
  // now, not its apoapsis.
  if (rb < std::max(r1, r2)) {
    plan.refusal = "refused: the bi-elliptic transfer's apoapsis (" +
                   legs::AltitudeText(start, rb) + ") must lie above both orbits";
    return plan;
  }
  const BurnTime first = at ? *at : TransferStart(start, rb);
  // The order matters, as each leg starts from the orbit the one before left: out to rb, there set
  // the periapsis to r2, then circularize on reaching it. The first leg that fails skips the rest.
  if (!AddApsisLeg(plan, first, rb, "raise apoapsis") ||
      !AddApsisLeg(plan, {BurnTime::kApoapsis, 0}, r2, "periapsis") ||
      !AddCircularizeLeg(plan, {BurnTime::kPeriapsis, 0})) {
    return plan;
  }
  const double rStart = orbit::Norm(plan.legs[0].before.r);
  // Both figures assume impulses from a circular orbit at rStart, so they compare like with like;
  // the planned total stands apart from them in the summary.
  const double hohmann = HohmannDeltaV(start.mu, rStart, r2);
  const double bielliptic = BiellipticDeltaV(start.mu, rStart, r2, rb);
  plan.summary = "bielliptic to " + legs::AltitudeText(start, r2) + " through " +
                 legs::AltitudeText(start, rb) +
                 Printf(
                     ": %.2f m/s in three burns; as impulses %.2f m/s against a Hohmann "
                     "transfer's %.2f m/s: ",
                     TotalDeltaV(plan), bielliptic, hohmann) +
                 (bielliptic < hohmann ? "the bi-elliptic transfer is cheaper"
                                       : "the Hohmann transfer is cheaper");
  return plan;
}

}  // namespace burnwise::client
