// The small geometry the module's folders share: pi, and the few vector
// operations on the host's VECTOR3 that the autopilot, the display and the
// exported orbits use. Each keeps its order of operations: a regrouping
// changes the last bits of what the client receives.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "host/api/HostTypes.h"

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;

inline VECTOR3 Scaled(const VECTOR3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// a x b.
inline VECTOR3 Cross(const VECTOR3& a, const VECTOR3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// |a| as sqrt(x^2 + y^2 + z^2): overflows from about 1e154 (see Length).
inline double Norm(const VECTOR3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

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
  return std::ldexp(Norm(b), e);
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
