// Geometry of the attitude controller: the burn frame built from a state
// relative to the reference body, and the three error angles. Every
// function reports an undefined result as std::nullopt, so the controller
// can leave an axis alone instead of steering on a value that is not a
// number. Inline: the attitude step runs them all in every pre-step.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/api/HostTypes.h"

// Unit axes of the burn frame, global frame.
struct BurnFrame {
  VECTOR3 outward;   // x: in the orbit plane, away from the body
  VECTOR3 prograde;  // y: along the velocity relative to the body
  VECTOR3 normal;    // z: along velocity x position
  double turnRate;   // rad/s at which the frame turns: the orbital rate |v x r| / r^2
};

namespace burn_frame_detail {

inline VECTOR3 Scaled(const VECTOR3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// The largest magnitude of a's components; NaN when one is NaN.
inline double LargestComponent(const VECTOR3& a) {
  if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(a.z)) return a.x + a.y + a.z;
  return std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)});
}

// The power of two e that brings a's largest component m (> 0, finite)
// into [0.5, 1). Scaling by 2^-e changes only exponents: exact, so a
// direction of ordinary size gives the same bits as unscaled, and one of
// any size gives squares that neither overflow (from about 1e154) nor
// underflow (below about 1e-154). A component far below the largest may
// lose its lowest bits, below anything a direction can tell.
inline int ScaleExponent(double m) {
  int e = 0;
  std::frexp(m, &e);
  return e;
}

inline VECTOR3 ScaledByPowerOfTwo(const VECTOR3& a, int e) {
  return {std::ldexp(a.x, e), std::ldexp(a.y, e), std::ldexp(a.z, e)};
}

// |a| of any finite a; infinite where the length itself is beyond a
// double, NaN when a has a NaN.
inline double Length(const VECTOR3& a) {
  const double m = LargestComponent(a);
  if (!(m > 0.0) || !std::isfinite(m)) return m;
  const int e = ScaleExponent(m);
  const VECTOR3 b = ScaledByPowerOfTwo(a, -e);
  return std::ldexp(std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z), e);
}

// a/len for a of length len, or none when the length is zero, not finite,
// or so small that its reciprocal is not.
inline std::optional<VECTOR3> Normalised(const VECTOR3& a, double len) {
  if (!(len > 0.0) || !std::isfinite(len)) return std::nullopt;
  const double inverse = 1.0 / len;
  if (!std::isfinite(inverse)) return std::nullopt;
  return Scaled(a, inverse);
}

// a scaled by a power of two so that its largest component lies in
// [0.5, 1): the same direction, of a size safe to square; none when a is
// zero or not finite.
inline std::optional<VECTOR3> SafeSize(const VECTOR3& a) {
  const double m = LargestComponent(a);
  if (!(m > 0.0) || !std::isfinite(m)) return std::nullopt;
  return ScaledByPowerOfTwo(a, -ScaleExponent(m));
}

// Rounding can push a cosine just past +-1, where acos has no value.
inline double SafeAcos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }

}  // namespace burn_frame_detail

// The burn frame of relative velocity v (m/s) and position r (m), both
// global. None when v is zero or parallel to r (no orbit plane), or r too
// small to square.
inline std::optional<BurnFrame> MakeBurnFrame(const VECTOR3& v, const VECTOR3& r) {
  using namespace burn_frame_detail;
  const VECTOR3 h{v.y * r.z - r.y * v.z, v.z * r.x - r.z * v.x, r.y * v.x - r.x * v.y};
  const VECTOR3 q{h.y * v.z - h.z * v.y, h.z * v.x - v.z * h.x, h.x * v.y - h.y * v.x};
  // h is perpendicular to v, so |q| = |h| |v|: one square root less.
  const double vLength = Length(v);
  const double hLength = Length(h);
  const auto prograde = Normalised(v, vLength);
  const auto normal = Normalised(h, hLength);
  const auto outward = Normalised(q, hLength * vLength);
  if (!prograde || !normal || !outward) return std::nullopt;
  // A position so small that its square underflows has no orbital rate.
  const double r2 = r.x * r.x + r.y * r.y + r.z * r.z;
  if (!(r2 > 0.0)) return std::nullopt;
  return BurnFrame{*outward, *prograde, *normal, hLength / r2};
}

// thrustDir (burn frame) as a global direction; not normalised.
inline VECTOR3 BurnToGlobal(const BurnFrame& f, const VECTOR3& d) {
  return {d.x * f.outward.x + d.y * f.prograde.x + d.z * f.normal.x,
          d.x * f.outward.y + d.y * f.prograde.y + d.z * f.normal.y,
          d.x * f.outward.z + d.y * f.prograde.z + d.z * f.normal.z};
}

// R^T * g: a global vector in the vessel frame of rotation matrix R.
inline VECTOR3 GlobalToVessel(const MATRIX3& R, const VECTOR3& g) {
  return {R.m11 * g.x + R.m21 * g.y + R.m31 * g.z, R.m12 * g.x + R.m22 * g.y + R.m32 * g.z,
          R.m13 * g.x + R.m23 * g.y + R.m33 * g.z};
}

// The target direction w (vessel frame, any finite length) as a unit
// vector; none when w is zero or not finite.
inline std::optional<VECTOR3> UnitTarget(const VECTOR3& w) {
  using namespace burn_frame_detail;
  const auto b = SafeSize(w);
  if (!b) return std::nullopt;
  return Normalised(*b, std::sqrt(b->x * b->x + b->y * b->y + b->z * b->z));
}

// The direction of a maneuver's thrustDir (burn frame, any finite length),
// scaled by a power of two to a size that nothing after it overflows or
// underflows with; none for the zero vector and for one that is not
// finite, which point nowhere: no turn and no burn follow them.
inline std::optional<VECTOR3> BurnDirection(const VECTOR3& thrustDir) {
  return burn_frame_detail::SafeSize(thrustDir);
}

// Yaw and pitch error angles, rad, of the unit target u (vessel frame).
// Pitch is undefined when the target lies along the vessel's x axis.
struct YawPitch {
  std::optional<double> yaw, pitch;
};
inline YawPitch YawPitchErrors(const VECTOR3& u) {
  using burn_frame_detail::SafeAcos;
  YawPitch out;
  // s: length of the target's part across the vessel's x axis; both
  // angles measure from it.
  const double s = std::sqrt(u.y * u.y + u.z * u.z);
  const double sign1 = u.x >= 0.0 ? 1.0 : -1.0;
  const double sign3 = u.z >= 0.0 ? 1.0 : -1.0;
  const double yaw = sign1 * SafeAcos(sign3 * s);
  if (std::isfinite(yaw)) out.yaw = yaw;
  if (s > 0.0 && std::isfinite(s)) {
    const double c = SafeAcos(u.z / s);
    out.pitch = u.y > 0.0 ? -c : c;
  }
  return out;
}

// Bank error, rad, of the reference b (vessel frame, any length);
// undefined when b lies along the vessel's z axis.
inline std::optional<double> BankError(const VECTOR3& b) {
  const double len = std::sqrt(b.x * b.x + b.y * b.y);
  if (!(len > 0.0) || !std::isfinite(len)) return std::nullopt;
  const double c = burn_frame_detail::SafeAcos(b.y / len);
  return b.x >= 0.0 ? -c : c;
}
