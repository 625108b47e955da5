// Small vector and matrix types of the world. The shell converts them to the
// host API's VECTOR3 and MATRIX3 (same component order, row-major matrices).
#pragma once

#include <cmath>

namespace simhost {

// Plain value type that starts at zero. Equality compares components exactly, without a tolerance.
struct Vec3 {
  double x = 0, y = 0, z = 0;

  constexpr Vec3& operator+=(const Vec3& b) {
    x += b.x, y += b.y, z += b.z;
    return *this;
  }
  constexpr Vec3& operator-=(const Vec3& b) {
    x -= b.x, y -= b.y, z -= b.z;
    return *this;
  }
  constexpr Vec3& operator*=(double s) {
    x *= s, y *= s, z *= s;
    return *this;
  }
  friend constexpr bool operator==(const Vec3&, const Vec3&) = default;
};

// The left operand is taken by value, so the compound operator changes a copy and not the caller's
// vector.
constexpr Vec3 operator+(Vec3 a, const Vec3& b) { return a += b; }
constexpr Vec3 operator-(Vec3 a, const Vec3& b) { return a -= b; }
constexpr Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
constexpr Vec3 operator*(Vec3 a, double s) { return a *= s; }
constexpr Vec3 operator*(double s, Vec3 a) { return a *= s; }
constexpr Vec3 operator/(const Vec3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
constexpr double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: {1,0,0} cross {0,1,0} gives {0,0,1}, and swapping the operands flips the sign.
constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Norm(const Vec3& a) { return std::sqrt(Dot(a, a)); }
// Zero stays zero rather than becoming NaN.
inline Vec3 Unit(const Vec3& a) {
  const double n = Norm(a);
  return n > 0 ? a / n : a;
}

// Row-major: m[r][c].
struct Mat3 {
  // A default matrix is the identity, not zero, so a sum must start from a matrix that was
  // explicitly zeroed.
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static constexpr Mat3 Identity() { return {}; }
  static constexpr Mat3 Rows(const Vec3& r0, const Vec3& r1, const Vec3& r2) {
    return {{{r0.x, r0.y, r0.z}, {r1.x, r1.y, r1.z}, {r2.x, r2.y, r2.z}}};
  }
  // Spreads each vector down a column, giving the transpose of Rows with the same arguments. Such
  // a matrix maps {1,0,0} to c0.
  static constexpr Mat3 Columns(const Vec3& c0, const Vec3& c1, const Vec3& c2) {
    return {{{c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}}};
  }
  constexpr Vec3 Column(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
  friend constexpr bool operator==(const Mat3&, const Mat3&) = default;
};

constexpr Vec3 operator*(const Mat3& a, const Vec3& v) {
  return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
          a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
          a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}
// The product applies b first: (a * b) * v equals a * (b * v).
constexpr Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
  // Each element has been overwritten by now, so nothing of the identity default remains.
  return r;
}
// For a rotation matrix this is also the inverse.
constexpr Mat3 Transpose(const Mat3& a) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

}  // namespace simhost
