/*
 * Stateless matrix helpers for attitudes, port frames and inertia.
 */
#include "host/world/RigidGeometry.h"

#include <cmath>

namespace simhost {

Mat3 Orthonormalised(const Mat3& m) {
  const Vec3 x = Unit(m.Column(0));
  // Taking out the part along x makes y perpendicular to it. The third column of m is ignored and
  // rebuilt as x cross y, which keeps the result right-handed.
  const Vec3 y = Unit(m.Column(1) - x * Dot(x, m.Column(1)));
  return Mat3::Columns(x, y, Cross(x, y));
}

Mat3 PortFrame(const Vec3& dir, const Vec3& up) { return Mat3::Columns(dir, up, Cross(dir, up)); }

Mat3 InverseSymmetric(const Mat3& m) {
  const auto& a = m.m;
  Mat3 r;
  r.m[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  r.m[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
  r.m[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  r.m[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  r.m[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  r.m[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
  r.m[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  r.m[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
  r.m[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  // r holds the transposed cofactors here: for diag(2,3,4), r.m[0][0] is 12, det is 24 and the
  // inverse starts with 1/2.
  const double det = a[0][0] * r.m[0][0] + a[0][1] * r.m[1][0] + a[0][2] * r.m[2][0];
  for (auto& row : r.m)
    for (double& x : row) x /= det;
  return r;
}

}  // namespace simhost
