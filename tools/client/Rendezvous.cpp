// Rendezvous: a transfer by Lambert's problem to where the target will be,
// its departure and flight time searched over the next two of the vessel's
// orbits for the least total delta-v, and the arrival burn that matches the
// target's velocity.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "tools/client/ManeuverLegs.h"
#include "tools/client/Printf.h"
#include "tools/orbit/Lambert.h"

namespace burnwise::client {
namespace {

using orbit::State;
using orbit::Vec3;

constexpr int kDepartures = 72;          // over two orbits
constexpr int kFlightTimes = 40;         // from kShortestFlight to kLongestFlight
constexpr double kShortestFlight = 0.1;  // of the vessel's period
constexpr double kLongestFlight = 1.0;   // at least
constexpr int kRefineRounds = 40;
// m: transfers that dip lower than this above the surface are not flown
// (the air of a body with one, the ground of one without).
constexpr double kLeastPassAltitude = 100e3;

struct Candidate {
  double departure = 0, flight = 0;  // s from the plan's start, s
  double deltaV = std::numeric_limits<double>::infinity();
  Vec3 dv1, dv2;
  State atDeparture, target;  // the vessel at departure, the target at arrival
};

// Whether the arc from (r1, v1) to (r2, v2) passes its periapsis below
// kLeastPassAltitude: it does when it falls at departure and climbs at
// arrival (zero-revolution arcs pass their periapsis at most once).
bool PassesTooLow(const State& from, const Vec3& v1, const State& to, const Vec3& v2,
                  const PlanStart& start) {
  const orbit::Elements el = orbit::ElementsFromState({from.r, v1}, start.mu);
  const double rp = el.a * (1 - el.e);
  const bool passes = orbit::Dot(from.r, v1) < 0 && orbit::Dot(to.r, v2) > 0;
  return passes && rp < start.bodyRadius + kLeastPassAltitude;
}

Candidate Evaluate(const PlanStart& start, const TargetMotion& target, double departure,
                   double flight) {
  Candidate c;
  c.departure = departure;
  c.flight = flight;
  if (!(flight > 0)) return c;
  const auto s = legs::Coast(start, start.seconds + departure);
  const auto t = target(start.seconds + departure + flight);
  if (!s || !t) return c;
  const auto arc = orbit::SolveLambert(s->r, t->r, flight, start.mu);
  if (!arc) return c;
  if (PassesTooLow(*s, arc->v1, *t, arc->v2, start)) return c;
  c.dv1 = arc->v1 - s->v;
  c.dv2 = t->v - arc->v2;
  c.deltaV = orbit::Norm(c.dv1) + orbit::Norm(c.dv2);
  c.atDeparture = *s;
  c.target = *t;
  return c;
}

std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char t[32];
  std::snprintf(t, sizeof t, "%.6g", v);
  return t;
}

}  // namespace

ManeuverPlan PlanRendezvous(const PlanStart& start, const TargetMotion& target,
                            const std::string& name) {
  ManeuverPlan plan;
  plan.end = start;
  const double period = orbit::Period(start.mu, orbit::ElementsFromState(start.state, start.mu).a);
  if (!std::isfinite(period)) return plan.refusal = "refused: the vessel's orbit is open", plan;
  // The grid: departures from the first moment a burn can start.
  const double first = kTurnSeconds + 60;
  const double dStep = (2 * period - first) / (kDepartures - 1);
  // Flights up to a period, or half again a Hohmann transfer's time where
  // the target is farther out than that reaches.
  double longest = kLongestFlight * period;
  if (const auto t = target(start.seconds)) {
    const double a = (orbit::Norm(start.state.r) + orbit::Norm(t->r)) / 2;
    longest = std::max(longest, 1.5 * orbit::Period(start.mu, a) / 2);
  }
  const double fStep = (longest - kShortestFlight * period) / (kFlightTimes - 1);
  Candidate best;
  std::string table = "\"search\": {\"departure_s\": [";
  for (int i = 0; i < kDepartures; ++i) table += (i ? ", " : "") + Number(first + i * dStep);
  table += "], \"flight_s\": [";
  for (int j = 0; j < kFlightTimes; ++j) {
    table += (j ? ", " : "") + Number(kShortestFlight * period + j * fStep);
  }
  table += "], \"total_delta_v\": [";
  for (int i = 0; i < kDepartures; ++i) {
    table += i ? ", [" : "[";
    for (int j = 0; j < kFlightTimes; ++j) {
      const Candidate c =
          Evaluate(start, target, first + i * dStep, kShortestFlight * period + j * fStep);
      table += (j ? ", " : "") + Number(c.deltaV);
      if (c.deltaV < best.deltaV) best = c;
    }
    table += "]";
  }
  table += "]}";
  if (!std::isfinite(best.deltaV)) {
    return plan.refusal = "refused: no transfer to " + name + " found in the next two orbits", plan;
  }
  // Pattern search about the best grid point, steps halving.
  double sd = dStep, sf = fStep;
  for (int round = 0; round < kRefineRounds; ++round) {
    bool moved = false;
    for (const auto& [dd, df] : {std::pair{sd, 0.0}, {-sd, 0.0}, {0.0, sf}, {0.0, -sf}}) {
      // The search stays inside the grid's span.
      const double d = best.departure + dd, fl = best.flight + df;
      if (d < first || d > 2 * period || fl < kShortestFlight * period || fl > longest) {
        continue;
      }
      const Candidate c = Evaluate(start, target, best.departure + dd, best.flight + df);
      if (c.deltaV < best.deltaV) best = c, moved = true;
    }
    if (!moved) sd /= 2, sf /= 2;
  }
  const double tDepart = start.seconds + best.departure;
  const double tArrive = tDepart + best.flight;
  if (!legs::AddLeg(plan, "transfer to " + name, tDepart, best.atDeparture, best.dv1,
                    orbit::AimPosition(start.mu, best.target.r, best.flight))) {
    return plan;
  }
  // The arrival burn from the orbit the transfer burn leaves.
  const auto arriving = legs::Coast(plan.end, tArrive);
  const auto there = target(tArrive);
  if (!arriving || !there) return plan.refusal = "refused: the transfer cannot be propagated", plan;
  if (!legs::AddLeg(plan, "match the velocity of " + name, tArrive, *arriving,
                    there->v - arriving->v, orbit::AimVelocity(start.mu, *there))) {
    return plan;
  }
  plan.summary =
      "rendezvous with " + name +
      Printf(": %.2f m/s in two burns (%.2f m/s as impulses), %.0f s of flight; ",
             plan.legs[0].burn.deltaV + plan.legs[1].burn.deltaV, best.deltaV, best.flight) +
      "searched " + std::to_string(kDepartures) + " departures over two orbits x " +
      std::to_string(kFlightTimes) + " flight times";
  plan.json = table;
  return plan;
}

}  // namespace burnwise::client
