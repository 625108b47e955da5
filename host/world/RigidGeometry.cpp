#include "host/world/RigidGeometry.h"

#include <cmath>

namespace simhost {

Mat3 Orthonormalised(const Mat3& m) {
  const Vec3 x = Unit(m.Column(0));
  const Vec3 y = Unit(m.Column(1) - x * Dot(x, m.Column(1)));
  return Mat3::Columns(x, y, Cross(x, y));
}

Mat3 ExpRotation(const Vec3& theta) {
  const double a = Norm(theta);
  const Mat3 k = Mat3::Rows({0, -theta.z, theta.y}, {theta.z, 0, -theta.x}, {-theta.y, theta.x, 0});
  // Series for small angles keeps full precision where sin(a)/a cancels.
  const double s = a < 1e-4 ? 1 - a * a / 6 : std::sin(a) / a;
  const double c = a < 1e-4 ? 0.5 - a * a / 24 : (1 - std::cos(a)) / (a * a);
  const Mat3 k2 = k * k;
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0 : 0.0) + s * k.m[i][j] + c * k2.m[i][j];
  return r;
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
  const double det = a[0][0] * r.m[0][0] + a[0][1] * r.m[1][0] + a[0][2] * r.m[2][0];
  for (auto& row : r.m)
    for (double& x : row) x /= det;
  return r;
}

}  // namespace simhost
