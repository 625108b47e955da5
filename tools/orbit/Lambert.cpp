#include "tools/orbit/Lambert.h"

#include <algorithm>
#include <limits>

#include "tools/orbit/Stumpff.h"
#include "tools/orbit/TwoBody.h"

namespace burnwise::orbit {
namespace {

// Zero-revolution transfers have z below (2 pi)^2; very fast (hyperbolic)
// ones have z far below zero.
constexpr double kLowestZ = -1e4;
constexpr double kHighestZ = 4 * kPi * kPi * (1 - 1e-6);
// Below this the sine of the transfer angle leaves no plane.
constexpr double kSmallestSine = 1e-9;

struct LambertGeometry {
  double r1, r2, A;
  double Y(double z) const { return r1 + r2 + A * (z * StumpffS(z) - 1) / std::sqrt(StumpffC(z)); }
  // Time of flight (times sqrt(mu)) for z; -inf where y < 0 (no transfer).
  double ScaledTime(double z) const {
    const double y = Y(z);
    if (!(y >= 0)) return -std::numeric_limits<double>::infinity();
    return std::pow(y / StumpffC(z), 1.5) * StumpffS(z) + A * std::sqrt(y);
  }
};

}  // namespace

std::optional<LambertArc> SolveLambert(const Vec3& r1, const Vec3& r2, double seconds, double mu,
                                       bool prograde) {
  const double r1n = Norm(r1), r2n = Norm(r2);
  if (!(seconds > 0) || !(r1n > 0) || !(r2n > 0)) return std::nullopt;
  const Vec3 c = Cross(r1, r2);
  double theta = std::acos(std::clamp(Dot(r1, r2) / (r1n * r2n), -1.0, 1.0));
  if ((c.z < 0) == prograde) theta = kTwoPi - theta;
  if (std::fabs(std::sin(theta)) < kSmallestSine) return std::nullopt;
  const LambertGeometry g{r1n, r2n, std::sin(theta) * std::sqrt(r1n * r2n / (1 - std::cos(theta)))};
  const double target = std::sqrt(mu) * seconds;
  // The lower end is walked down from zero: far below it the long way's
  // times stop falling and lose their digits.
  double lo = 0, hi = kHighestZ;
  while (!(g.ScaledTime(lo) < target) && lo > kLowestZ) lo = lo * 2 - 1;
  if (!(g.ScaledTime(lo) < target) || !(g.ScaledTime(hi) > target)) return std::nullopt;
  // The time of flight grows with z: bisection cannot miss the root.
  for (int k = 0; k < 200 && hi - lo > 1e-14 * std::max(1.0, std::fabs(lo)); ++k) {
    const double mid = 0.5 * (lo + hi);
    (g.ScaledTime(mid) < target ? lo : hi) = mid;
  }
  const double y = g.Y(0.5 * (lo + hi));
  const double f = 1 - y / r1n;
  const double gg = g.A * std::sqrt(y / mu);
  const double gdot = 1 - y / r2n;
  return LambertArc{(r2 - r1 * f) / gg, (r2 * gdot - r1) / gg};
}

}  // namespace burnwise::orbit
