// The truth that burns flown on simhost are judged by: the burn frame built
// here from position and velocity alone, apart from the module's own frame,
// so that a fault in the module's frame shows as a miss instead of being
// repeated by the judge.
#pragma once

namespace burnwise::testkit {

// A vector of the global frame (or the burn frame, for a planned direction).
struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b);
Vec operator-(Vec a, Vec b);
Vec operator*(Vec a, double s);
double Dot(Vec a, Vec b);
Vec Cross(Vec a, Vec b);
double Norm(Vec a);
Vec Unit(Vec a);
double AngleDeg(Vec a, Vec b);  // between the two directions, degrees

// The burn-frame direction dir (x outward, y prograde, z orbit normal) as a
// global unit direction, for position r and velocity v relative to the body.
Vec BurnDirection(Vec dir, Vec r, Vec v);

// The same for a vector type of named fields x, y and z (the host's VECTOR3).
template <class V>
V BurnDirection(const V& dir, const V& r, const V& v) {
  const Vec d = BurnDirection(Vec{dir.x, dir.y, dir.z}, Vec{r.x, r.y, r.z}, Vec{v.x, v.y, v.z});
  return V{d.x, d.y, d.z};
}

}  // namespace burnwise::testkit
