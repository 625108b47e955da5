// An independent truth for the orbit library's tests: Newton's two-body
// equations integrated by classical RK4 in small fixed steps, with an
// optional constant acceleration in a fixed direction.
#pragma once

#include <cmath>
#include <string>

#include "tools/orbit/TwoBody.h"

namespace burnwise::orbit::test {

inline State Integrate(State s, double mu, double seconds, double step = 0.5) {
  const int n = static_cast<int>(std::ceil(std::fabs(seconds) / step));
  const double h = seconds / n;
  auto acc = [mu](const Vec3& r) { return r * (-mu / std::pow(Norm(r), 3)); };
  for (int k = 0; k < n; ++k) {
    const Vec3 k1r = s.v, k1v = acc(s.r);
    const Vec3 k2r = s.v + k1v * (h / 2), k2v = acc(s.r + k1r * (h / 2));
    const Vec3 k3r = s.v + k2v * (h / 2), k3v = acc(s.r + k2r * (h / 2));
    const Vec3 k4r = s.v + k3v * h, k4v = acc(s.r + k3r * h);
    s.r = s.r + (k1r + k2r * 2 + k3r * 2 + k4r) * (h / 6);
    s.v = s.v + (k1v + k2v * 2 + k3v * 2 + k4v) * (h / 6);
  }
  return s;
}

// A worked example's source as a test name: "curtis-4.3" -> "curtis_4_3".
inline std::string SourceName(std::string s) {
  for (char& c : s) {
    if (c == '-' || c == '.') c = '_';
  }
  return s;
}

inline constexpr double kDeg = kPi / 180;
inline constexpr double kEarthMuKm = 398600;  // km^3/s^2, as the textbooks take it

}  // namespace burnwise::orbit::test
