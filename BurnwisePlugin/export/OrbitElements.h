// Classical orbital elements from a relative state vector, and their
// element in the link documents.
#pragma once

#include "host/api/HostTypes.h"
#include "xml/XmlWriter.h"

// Six elements of an orbit about a parent, in the exchanged frame (pole z,
// reference direction x). Angles in radians.
struct OrbitElements {
  double a;       // semi-major axis, m; negative for open orbits
  double e;       // eccentricity (1.000001 where it comes out exactly 1)
  double i;       // inclination, [0, pi]
  double theta;   // longitude of the ascending node; 0 when equatorial
  double omegab;  // longitude of periapsis, [0, 2pi)
  double L;       // mean longitude at the date of the state
};

// Elements of the orbit with relative position r (m) and velocity v (m/s),
// both in the exchanged frame, about a parent of gravitational parameter
// mu (m^3/s^2). Degenerate states give non-finite elements, never a trap.
OrbitElements StateToElements(const VECTOR3& r, const VECTOR3& v, double mu);

// The "orbit" element with children a, e, i, theta, omegab and L.
void WriteOrbit(const OrbitElements& elements, XmlWriter& out);
