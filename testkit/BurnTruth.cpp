/*
 * Small vector algebra and the burn frame built on it; directions must be non-zero, since Unit
 * divides by the length.
 */
#include "testkit/BurnTruth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace burnwise::testkit {

Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(Vec a) { return std::sqrt(Dot(a, a)); }
Vec Unit(Vec a) { return a * (1.0 / Norm(a)); }

double AngleDeg(Vec a, Vec b) {
  constexpr double kDegree = std::numbers::pi / 180.0;
  // Rounding can push the product just past 1, where acos would give NaN.
  return std::acos(std::clamp(Dot(Unit(a), Unit(b)), -1.0, 1.0)) / kDegree;
}

Vec BurnDirection(Vec dir, Vec r, Vec v) {
  const Vec prograde = Unit(v);
  // r and v must not be parallel. With r = (1,0,0) and v = (0,0,1), normal is (0,1,0) and outward
  // (1,0,0).
  const Vec normal = Unit(Cross(v, r));
  const Vec outward = Unit(Cross(normal, v));
  return Unit(outward * dir.x + prograde * dir.y + normal * dir.z);
}

}  // namespace burnwise::testkit
