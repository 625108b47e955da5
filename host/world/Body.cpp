/*
 * Turns Kepler elements into a position and velocity relative to the parent. The constructor works
 * out the orbit's axes and mean motion once, so KeplerState needs only a time: it solves Kepler's
 * equation and scales those axes. A body without a parent skips both and gets zeros.
 */
#include "host/world/Body.h"

#include <cmath>

namespace simhost {

Body::Body(int index, const BodyDef& def)
    : Object(ObjectKind::Body, def.name),
      index_(index),
      mass_(def.mass),
      radius_(def.radius),
      parent_(def.parent),
      fixedPos_(def.pos),
      fixedVel_(def.vel),
      orbit_(def.orbit),
      pos_(def.pos),
      vel_(def.vel) {
  if (!parent_) return;
  const double cO = std::cos(orbit_.lan), sO = std::sin(orbit_.lan);
  const double cw = std::cos(orbit_.argPeri), sw = std::sin(orbit_.argPeri);
  const double ci = std::cos(orbit_.i), si = std::sin(orbit_.i);
  // Perifocal axes in ecliptic (X, Y, Z), stored in host order (X, Z, Y).
  const double px = cO * cw - sO * sw * ci, py = sO * cw + cO * sw * ci, pz = sw * si;
  const double qx = -cO * sw - sO * cw * ci, qy = -sO * sw + cO * cw * ci, qz = cw * si;
  p_ = {px, pz, py};
  q_ = {qx, qz, qy};
  n_ = std::sqrt(OrbitMu() / (orbit_.a * orbit_.a * orbit_.a));
}

double Body::OrbitMu() const {
  return parent_ ? kGravitationalConstant * (parent_->Mass() + mass_) : 0.0;
}

void Body::KeplerState(double secondsFromEpoch, Vec3& pos, Vec3& vel) const {
  if (!parent_) {
    pos = {};
    vel = {};
    return;
  }
  const double e = orbit_.e, a = orbit_.a;
  // Wrapping to -pi..pi keeps M small at late times and gives it the sign the starting guess
  // relies on.
  const double M = std::remainder(orbit_.meanAnomaly + n_ * secondsFromEpoch, 2 * M_PI);
  // Newton's method can overshoot from M on a very eccentric orbit, so from e = 0.8 it starts at
  // pi with the sign of M.
  double E = e < 0.8 ? M : (M < 0 ? -M_PI : M_PI);
  for (int k = 0; k < 50; ++k) {
    const double dE = (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
    E -= dE;
    if (std::fabs(dE) < 1e-15) break;
  }
  const double cE = std::cos(E), sE = std::sin(E), b = std::sqrt(1 - e * e);
  pos = p_ * (a * (cE - e)) + q_ * (a * b * sE);
  const double r = a * (1 - e * cE);
  const double s = std::sqrt(OrbitMu() * a) / r;
  vel = p_ * (-s * sE) + q_ * (s * b * cE);
}

}  // namespace simhost
