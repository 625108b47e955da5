// Maneuvers out of the orbit's plane: a new inclination at the cheaper
// node, or the plane of a target.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/client/ManeuverLegs.h"
#include "tools/client/Printf.h"

namespace burnwise::client {
namespace {

using orbit::State;
using orbit::Vec3;

constexpr double kDegree = orbit::kPi / 180;
// Planes closer than this (rad) are one plane: no burn is planned.
constexpr double kSamePlane = 1e-7;
const char* const kNodes[2] = {"ascending node", "descending node"};
// h x n, where the orbit crosses the target's plane going below it, first.
const char* const kTargetNodes[2] = {"descending node on the target's plane",
                                     "ascending node on the target's plane"};

// The velocity of s turned about its position into the plane of normal n:
// the same radial and horizontal speeds.
Vec3 TurnedInto(const State& s, const Vec3& n) {
  const Vec3 rHat = orbit::Unit(s.r);
  const double radial = orbit::Dot(s.v, rHat);
  const double horizontal = orbit::Norm(s.v - rHat * radial);
  return rHat * radial + legs::Horizontal(s, n, horizontal);
}

// Of the two points where the orbit crosses the line u, the one farther
// out (the slower, so the cheaper; the sooner when they are as far out).
struct Crossing {
  double seconds;
  bool first;  // at u rather than -u
};
Crossing CheaperCrossing(const PlanStart& start, const Vec3& u, double deltaV) {
  const double ta = legs::TimeAtDirection(start, u, deltaV);
  const double tb = legs::TimeAtDirection(start, -u, deltaV);
  const auto sa = legs::Coast(start, ta), sb = legs::Coast(start, tb);
  const double ra = sa ? orbit::Norm(sa->r) : 0, rb = sb ? orbit::Norm(sb->r) : 0;
  const bool aFirst = std::fabs(ra - rb) < 1e-6 * ra ? ta <= tb : ra > rb;
  return aFirst ? Crossing{ta, true} : Crossing{tb, false};
}

ManeuverPlan PlanPlaneBurn(const PlanStart& start, const Vec3& line,
                           const std::function<Vec3(const State&, bool)>& normalAt,
                           const std::function<orbit::BurnAim(const State&, const Vec3&)>& aim,
                           const std::string& what, const char* const nodeNames[2]) {
  ManeuverPlan plan;
  plan.end = start;
  // A first guess of the size: the change at the start's own position.
  const Vec3 guess = TurnedInto(start.state, normalAt(start.state, true)) - start.state.v;
  const Crossing c = CheaperCrossing(start, line, orbit::Norm(guess));
  const auto s = legs::Coast(start, c.seconds);
  if (!s) return plan.refusal = "refused: the orbit cannot be propagated", plan;
  const Vec3 n = normalAt(*s, c.first);
  if (!legs::AddLeg(plan, what + " at the " + nodeNames[c.first ? 0 : 1], c.seconds, *s,
                    TurnedInto(*s, n) - s->v, aim(*s, n))) {
    return plan;
  }
  plan.summary = what + Printf(": %.2f m/s in one burn", plan.legs[0].burn.deltaV);
  return plan;
}

}  // namespace

ManeuverPlan PlanInclination(const PlanStart& start, double inclination) {
  const Vec3 z{0, 0, 1};
  const Vec3 h = legs::Normal(start.state);
  const double now = std::acos(std::clamp(h.z, -1.0, 1.0));
  const std::string what =
      Printf("inclination %.3f -> %.3f deg", now / kDegree, inclination / kDegree);
  if (std::fabs(now - inclination) < kSamePlane) {
    ManeuverPlan plan;
    plan.end = start;
    plan.refusal =
        "refused: the orbit's inclination is " + Printf("%.6f deg already", now / kDegree);
    return plan;
  }
  // The ascending node; an orbit in the x-y plane has none, so any point of
  // it can become one: the first it can burn at.
  Vec3 node = orbit::Cross(z, h);
  if (orbit::Norm(node) < orbit::kEquatorialSine) {
    const double guess =
        2 * orbit::Norm(start.state.v) * std::sin(std::fabs(inclination - now) / 2);
    const double lead = orbit::BurnSeconds(start.engine, start.mass, guess / 2);
    const auto first = legs::Coast(start, start.seconds + kTurnSeconds + lead * 1.1 + 10);
    if (first) node = first->r;
  }
  node = orbit::Unit(node);
  const double cosI = std::cos(inclination), sinI = std::sin(inclination);
  // At a node r lies in the x-y plane; the new normal keeps r in its plane
  // and keeps the node ascending or descending as it is.
  auto normalAt = [cosI, sinI, z](const State& s, bool ascending) {
    const Vec3 side = orbit::Unit(orbit::Cross(orbit::Unit(s.r), z));
    return z * cosI + side * (ascending ? sinI : -sinI);
  };
  const double mu = start.mu;
  return PlanPlaneBurn(
      start, node, normalAt,
      [mu, inclination](const State& s, const Vec3&) {
        return orbit::AimInclination(mu, s, inclination);
      },
      what, kNodes);
}

ManeuverPlan PlanMatchPlane(const PlanStart& start, const Vec3& n, const std::string& target) {
  const Vec3 h = legs::Normal(start.state);
  const Vec3 line = orbit::Cross(h, n);
  const double apart = std::asin(std::min(1.0, orbit::Norm(line)));
  const std::string what = "plane of " + target + Printf(" (%.3f deg apart)", apart / kDegree);
  if (orbit::Norm(line) < kSamePlane && orbit::Dot(h, n) > 0) {
    ManeuverPlan plan;
    plan.end = start;
    plan.refusal = "refused: the orbit lies in the plane of " + target + " already";
    return plan;
  }
  const double mu = start.mu;
  return PlanPlaneBurn(
      start, orbit::Unit(line), [n](const State&, bool) { return n; },
      [mu](const State& s, const Vec3& normal) { return orbit::AimPlane(mu, s, normal); }, what,
      kTargetNodes);
}

}  // namespace burnwise::client
