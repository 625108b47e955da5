/*
 * Builds the miss functions that SizeFiniteBurn drives towards zero. Each builder captures its
 * goal by value and returns a closure that judges a flown burn by its end state. Lengths, energies
 * and angles are scaled to speeds, because the solver sums the squares of all entries and would
 * otherwise favour the largest unit.
 */
#include "tools/orbit/BurnAims.h"

#include <cmath>

namespace burnwise::orbit {
namespace {

// Has the eccentricity as its length, so all three components vanish on a circular orbit, where an
// angle of periapsis would be undefined.
Vec3 EccentricityVector(const State& s, double mu) {
  return Cross(s.v, Cross(s.r, s.v)) / mu - Unit(s.r);
}

// The plane's miss: the change of the unit normal, scaled by the speed.
void PlaneMiss(const State& s, const Vec3& n, std::vector<double>& out) {
  const Vec3 d = (Unit(Cross(s.r, s.v)) - n) * Norm(s.v);
  out.insert(out.end(), {d.x, d.y, d.z});
}

}  // namespace

BurnAim AimCircular(double mu, const Vec3& n, double radius) {
  return [mu, n, radius](const State& end, double) {
    const Vec3 e = EccentricityVector(end, mu) * Norm(end.v);
    const double a = 1 / (2 / Norm(end.r) - Dot(end.v, end.v) / mu);
    // With a at 7000 km, 10 km too high and moving at 7800 m/s, this entry is about 2.8 m/s.
    std::vector<double> miss{e.x, e.y, e.z, (a - radius) * Norm(end.v) / (4 * a)};
    PlaneMiss(end, n, miss);
    return miss;
  };
}

BurnAim AimApsis(double mu, const Vec3& n, double radius, double rBurn) {
  // Settled once from the goal, so every trial burn is measured at the same apsis.
  const bool above = radius > rBurn;
  return [mu, n, radius, above](const State& end, double) {
    const Elements el = ElementsFromState(end, mu);
    const double apsis = el.a * (above ? 1 + el.e : 1 - el.e);
    // About 4 a of apsis height per unit of relative speed.
    std::vector<double> miss{(apsis - radius) * Norm(end.v) / (4 * el.a)};
    PlaneMiss(end, n, miss);
    return miss;
  };
}

BurnAim AimPlane(double mu, const State& s, const Vec3& n) {
  const double energy = Dot(s.v, s.v) / 2 - mu / Norm(s.r);
  return [mu, n, energy](const State& end, double) {
    const double v = Norm(end.v);
    // Energy changes by v times dv, so dividing by v gives a speed error: 7800 J/kg at 7800 m/s
    // counts as 1 m/s.
    std::vector<double> miss{(Dot(end.v, end.v) / 2 - mu / Norm(end.r) - energy) / v};
    PlaneMiss(end, n, miss);
    return miss;
  };
}

BurnAim AimInclination(double mu, const State& s, double i) {
  const double energy = Dot(s.v, s.v) / 2 - mu / Norm(s.r);
  const double cosI = std::cos(i);
  return [mu, cosI, energy](const State& end, double) -> std::vector<double> {
    const double v = Norm(end.v);
    return {(Dot(end.v, end.v) / 2 - mu / Norm(end.r) - energy) / v,
            (Unit(Cross(end.r, end.v)).z - cosI) * v};
  };
}

BurnAim AimPosition(double mu, const Vec3& target, double seconds) {
  return [mu, target, seconds](const State& end, double after) -> std::vector<double> {
    const auto there = Propagate(end, mu, seconds - after);
    // NaN makes the trial's cost NaN, which never compares as an improvement.
    if (!there) return {NAN, NAN, NAN};
    // A 3000 m miss with 1000 s left to coast counts as 3 m/s.
    const Vec3 d = (there->r - target) / (seconds - after);
    return {d.x, d.y, d.z};
  };
}

BurnAim AimVelocity(double mu, const State& target) {
  return [mu, target](const State& end, double after) -> std::vector<double> {
    const auto t = Propagate(target, mu, after);
    if (!t) return {NAN, NAN, NAN};
    const Vec3 d = end.v - t->v;
    return {d.x, d.y, d.z};
  };
}

}  // namespace burnwise::orbit
