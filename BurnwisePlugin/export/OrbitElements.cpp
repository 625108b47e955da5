#include "export/OrbitElements.h"

#include <cmath>

#include "core/IeeeDivision.h"
#include "math/Vector3.h"

namespace {

// Threshold for "equatorial" and "circular", and the nudge that keeps
// exactly parabolic states (e = 1, zero energy) away from division by zero.
constexpr double kTiny = 1e-6;

// acos of a cosine that rounding may have pushed just outside [-1, 1]
// (a dot product over a product of norms). NaN passes through unchanged,
// so degenerate states still show as NaN.
double ClampedAcos(double c) {
  if (c > 1.0) c = 1.0;
  if (c < -1.0) c = -1.0;
  return std::acos(c);
}

// The acos of a cosine whose ends are named explicitly (true and
// eccentric anomaly), so that values at or past the ends give exactly 0 or pi.
double AngleFromCosine(double c) {
  if (c <= -1.0) return kPi;
  if (c >= 1.0) return 0.0;
  return std::acos(c);
}

}  // namespace

// The order and grouping of every operation are fixed on purpose:
// regrouping changes the last bits of what the client receives. A zero
// distance, angular momentum or mu divides by zero: the elements are then
// the infinities and NaN that the client is sent as they come.
BURNWISE_IEEE_DIVISION OrbitElements StateToElements(const VECTOR3& r, const VECTOR3& v,
                                                     double mu) {
  OrbitElements el{};

  const double hx = r.y * v.z - r.z * v.y;
  const double hy = r.z * v.x - r.x * v.z;
  const double hz = r.x * v.y - r.y * v.x;
  const double hLen = std::sqrt(hx * hx + hy * hy + hz * hz);

  // Node vector: the pole crossed with h.
  const double nx = -hy;
  const double ny = hx;
  const double nLen = std::sqrt(hy * hy + hx * hx);

  const double rLen = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);

  // Eccentricity vector ((v x h) * (r / mu) - r) * (1 / r).
  const double vhx = v.y * hz - v.z * hy;
  const double vhy = v.z * hx - v.x * hz;
  const double vhz = v.x * hy - v.y * hx;
  const double rOverMu = rLen / mu;
  const double invR = 1.0 / rLen;
  const double evx = (vhx * rOverMu - r.x) * invR;
  const double evy = (vhy * rOverMu - r.y) * invR;
  const double evz = (vhz * rOverMu - r.z) * invR;
  double e = std::sqrt(evx * evx + evy * evy + evz * evz);
  if (e == 1.0) e = 1.0 + kTiny;

  const bool equatorial = kTiny > nLen;
  const bool circular = kTiny > e;
  const bool open = e >= 1.0;

  double energy = 0.5 * (v.x * v.x + v.y * v.y + v.z * v.z) - mu / rLen;
  if (energy == 0.0) energy = energy + kTiny;
  const double a = -mu / (2.0 * energy);

  const double i = ClampedAcos(hz / hLen);

  double theta = 0.0;
  if (!equatorial) {
    theta = ClampedAcos(nx / nLen);
    if (ny < 0.0) theta = kTwoPi - theta;
  }

  double omega = 0.0;
  if (!circular) {
    if (equatorial) {
      omega = ClampedAcos(evx / e);
    } else {
      omega = ClampedAcos((nx * evx + ny * evy) / (e * nLen));
    }
    if (evz < 0.0) omega = kTwoPi - omega;
  }

  double nu;
  if (circular && equatorial) {
    nu = ClampedAcos(r.x / rLen);
    if (v.x > 0.0) nu = kTwoPi - nu;
  } else if (circular) {
    nu = ClampedAcos((nx * r.x + ny * r.y) / (rLen * nLen));
    if (nx * v.x + ny * v.y > 0.0) nu = kTwoPi - nu;
  } else {
    nu = AngleFromCosine((evx * r.x + evy * r.y + evz * r.z) / (e * rLen));
    if (r.x * v.x + r.y * v.y + r.z * v.z < 0.0) nu = kTwoPi - nu;
  }

  const double omegab = std::fmod(theta + omega, kTwoPi);

  double meanAnomaly;
  if (open) {
    const double c = (1.0 - rLen / a) / e;
    double f = std::log(c + std::sqrt(c * c - 1.0));
    if (std::sin(nu) * f < 0.0) f = -f;
    meanAnomaly = e * std::sinh(f) - f;
  } else {
    double eccAnomaly = 0.0;
    if (!circular) eccAnomaly = AngleFromCosine((1.0 - rLen / a) / e);
    if (std::sin(nu) < 0.0) eccAnomaly = kTwoPi - eccAnomaly;
    meanAnomaly = eccAnomaly - e * std::sin(eccAnomaly);
  }

  el.a = a;
  el.e = e;
  el.i = i;
  el.theta = theta;
  el.omegab = omegab;
  el.L = std::fmod(omegab + meanAnomaly, kTwoPi);
  return el;
}

void WriteOrbit(const OrbitElements& elements, XmlWriter& out) {
  out.Open("orbit");
  out.Number("a", elements.a);
  out.Number("e", elements.e);
  out.Number("i", elements.i);
  out.Number("theta", elements.theta);
  out.Number("omegab", elements.omegab);
  out.Number("L", elements.L);
  out.Close();
}
