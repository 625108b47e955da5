/*
 * Converts orbits between state vectors and classical elements, moves states along their conic,
 * and answers timing and angle questions about them. The functions keep no shared state and can be
 * called in any order. PlaneAngle measures angles about the angular momentum, so they grow in the
 * direction of motion. SecondsToAdvance goes through the elements and mean anomaly, while
 * Propagate works on the vectors directly and so needs no special case for circular or equatorial
 * orbits.
 */
#include "tools/orbit/TwoBody.h"

#include <algorithm>

#include "tools/orbit/Stumpff.h"

namespace burnwise::orbit {
namespace {

double Wrapped(double angle) {
  // fmod keeps the sign of its first argument, so a negative remainder needs one turn added: -pi/2
  // becomes 3 pi/2.
  double a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a;
}

// In-plane angle of u from p about h (all unit, p and u in the plane).
double PlaneAngle(const Vec3& h, const Vec3& p, const Vec3& u) {
  return Wrapped(std::atan2(Dot(Cross(p, u), h), Dot(p, u)));
}

// The direction angles in the plane are measured from: the ascending node,
// or for an equatorial orbit the x axis.
Vec3 ReferenceDirection(const Vec3& h) {
  // This is z cross h, whose length is |h| times the sine of the inclination; the test below
  // therefore also catches retrograde equatorial orbits.
  const Vec3 n{-h.y, h.x, 0};
  if (Norm(n) > kEquatorialSine * Norm(h)) return Unit(n);
  return {1, 0, 0};
}

// Needs e below 1. The result lies within half a turn of zero, so callers must wrap differences.
double MeanAnomaly(double nu, double e) {
  const double E = 2 * std::atan(std::sqrt((1 - e) / (1 + e)) * std::tan(nu / 2));
  return E - e * std::sin(E);
}

}  // namespace

Elements ElementsFromState(const State& s, double mu) {
  Elements el;
  const double r = Norm(s.r);
  const Vec3 h = Cross(s.r, s.v);
  const double hn = Norm(h);
  const Vec3 hu = h / hn;
  // The eccentricity vector: it points to the periapsis and its length is e.
  const Vec3 ev = Cross(s.v, h) / mu - s.r / r;
  el.e = Norm(ev);
  el.a = 1 / (2 / r - Dot(s.v, s.v) / mu);
  el.i = std::acos(std::clamp(h.z / hn, -1.0, 1.0));
  const Vec3 ref = ReferenceDirection(h);
  el.node = ref.x == 1 && ref.y == 0 ? 0 : Wrapped(std::atan2(ref.y, ref.x));
  el.argPeriapsis = el.e > kCircularEccentricity ? PlaneAngle(hu, ref, ev / el.e) : 0;
  el.trueAnomaly = Wrapped(PlaneAngle(hu, ref, s.r / r) - el.argPeriapsis);
  return el;
}

State StateFromElements(const Elements& el, double mu) {
  // Stays positive on a hyperbola, where a and 1 - e^2 are both negative.
  const double p = el.a * (1 - el.e * el.e);
  const double c = std::cos(el.trueAnomaly), s = std::sin(el.trueAnomaly);
  const double rp = p / (1 + el.e * c);
  const double vs = std::sqrt(mu / p);
  // Perifocal axes in the inertial frame.
  const double cO = std::cos(el.node), sO = std::sin(el.node);
  const double cw = std::cos(el.argPeriapsis), sw = std::sin(el.argPeriapsis);
  const double ci = std::cos(el.i), si = std::sin(el.i);
  const Vec3 P{cO * cw - sO * sw * ci, sO * cw + cO * sw * ci, sw * si};
  const Vec3 Q{-cO * sw - sO * cw * ci, -sO * sw + cO * cw * ci, cw * si};
  return {P * (rp * c) + Q * (rp * s), P * (-vs * s) + Q * (vs * (el.e + c))};
}

std::optional<State> Propagate(const State& s, double mu, double dt) {
  const double r0 = Norm(s.r);
  const double vr0 = Dot(s.r, s.v) / r0;
  const double alpha = 2 / r0 - Dot(s.v, s.v) / mu;  // 1/a
  const double sqmu = std::sqrt(mu);
  // The negated comparison also rejects NaN.
  if (!(Norm(Cross(s.r, s.v)) > 0) || !std::isfinite(alpha)) return std::nullopt;
  // Whole revolutions change nothing on a closed orbit and cost the
  // iteration its digits.
  if (alpha > 0) dt = std::fmod(dt, kTwoPi / std::sqrt(mu * alpha * alpha * alpha));
  double chi = sqmu * std::fabs(alpha) * dt;
  // Open orbits start from the first-order solution, since df is r0 at chi = 0.
  if (alpha <= 0) chi = sqmu * dt / r0;
  bool converged = false;
  for (int k = 0; k < 200 && !converged; ++k) {
    const double z = alpha * chi * chi;
    const double C = StumpffC(z), S = StumpffS(z);
    // Newton's method on the universal Kepler equation; df is the radius at chi.
    const double f = r0 * vr0 / sqmu * chi * chi * C + (1 - alpha * r0) * chi * chi * chi * S +
                     r0 * chi - sqmu * dt;
    const double df = r0 * vr0 / sqmu * chi * (1 - z * S) + (1 - alpha * r0) * chi * chi * C + r0;
    const double step = f / df;
    chi -= step;
    converged = std::fabs(step) <= 1e-13 * std::max(1.0, std::fabs(chi));
  }
  if (!converged || !std::isfinite(chi)) return std::nullopt;
  // Recomputed because the loop's values belong to chi before its last step.
  const double z = alpha * chi * chi;
  const double C = StumpffC(z), S = StumpffS(z);
  const double f = 1 - chi * chi / r0 * C;
  const double g = dt - chi * chi * chi * S / sqmu;
  const Vec3 r = s.r * f + s.v * g;
  const double rn = Norm(r);
  const double fdot = sqmu / (rn * r0) * (z * chi * S - chi);
  const double gdot = 1 - chi * chi / rn * C;
  return State{r, s.r * fdot + s.v * gdot};
}

double TrueAnomalyFromMean(double M, double e) {
  M = Wrapped(M);
  // At high eccentricity the slope 1 - e cos E nearly vanishes near periapsis; starting from pi
  // avoids huge first steps.
  double E = e < 0.8 ? M : kPi;
  for (int k = 0; k < 50; ++k) {
    const double step = (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
    E -= step;
    if (std::fabs(step) < 1e-15) break;
  }
  return Wrapped(
      2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2)));
}

double VisVivaSpeed(double mu, double r, double a) { return std::sqrt(mu * (2 / r - 1 / a)); }

double Period(double mu, double a) { return kTwoPi * std::sqrt(a * a * a / mu); }

double SecondsToAdvance(const State& s, double mu, double angle) {
  angle = Wrapped(angle);
  if (angle == 0) return 0;
  const Elements el = ElementsFromState(s, mu);
  const double n = std::sqrt(mu / (el.a * el.a * el.a));
  // On a circular orbit from anomaly pi/2, advancing by pi gives -pi/2 - pi/2 = -pi, wrapped to
  // pi: half a period.
  const double dM =
      Wrapped(MeanAnomaly(el.trueAnomaly + angle, el.e) - MeanAnomaly(el.trueAnomaly, el.e));
  return dM / n;
}

double AngleToDirection(const State& s, const Vec3& u) {
  const Vec3 h = Unit(Cross(s.r, s.v));
  // u may have any length but must not be parallel to h, which would leave nothing to normalise.
  const Vec3 inPlane = u - h * Dot(u, h);
  return PlaneAngle(h, Unit(s.r), Unit(inPlane));
}

}  // namespace burnwise::orbit
