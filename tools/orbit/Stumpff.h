// Stumpff functions C(z) and S(z) of the universal-variable formulation;
// series near zero, where the closed forms lose their digits.
#pragma once

#include <cmath>

namespace burnwise::orbit {

inline double StumpffC(double z) {
  if (std::fabs(z) < 1e-3) return 0.5 - z / 24 + z * z / 720 - z * z * z / 40320;
  if (z > 0) {
    // 1 - cos as 2 sin^2 keeps its digits near a whole turn.
    const double h = std::sin(std::sqrt(z) / 2);
    return 2 * h * h / z;
  }
  return (std::cosh(std::sqrt(-z)) - 1) / -z;
}

inline double StumpffS(double z) {
  if (std::fabs(z) < 1e-3) return 1.0 / 6 - z / 120 + z * z / 5040 - z * z * z / 362880;
  if (z > 0) {
    const double s = std::sqrt(z);
    return (s - std::sin(s)) / (s * s * s);
  }
  const double s = std::sqrt(-z);
  return (std::sinh(s) - s) / (s * s * s);
}

}  // namespace burnwise::orbit
