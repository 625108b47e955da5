// System files: one celestial body a line, parents before their moons.
//   body NAME [parent=NAME] mass=KG radius=KM
//        [a=KM | a_au=AU] [e=] [i=DEG] [node=DEG]
//        [peri=DEG (longitude of periapsis) | argperi=DEG]
//        [L=DEG (mean longitude) | M=DEG (mean anomaly)] [epoch=MJD]
//        [plane_i=DEG plane_node=DEG]  (plane the elements refer to, against the ecliptic)
//        [pos=X,Y,Z vel=X,Y,Z]          (a body without parent: fixed, metres)
// Elements refer to the ecliptic and equinox of J2000 unless plane_i and
// plane_node name another reference plane (a planet's equator for its moons).
#include <algorithm>
#include <cmath>

#include "host/world/LineFields.h"
#include "host/world/World.h"

namespace simhost {
namespace {

constexpr double kDeg = M_PI / 180;
constexpr double kAu = 1.495978707e11;  // [m]

const std::vector<std::string> kBodyKeys = {
    "parent",  "mass", "radius", "a",     "a_au",    "e",          "i",   "node", "peri",
    "argperi", "L",    "M",      "epoch", "plane_i", "plane_node", "pos", "vel"};

Mat3 Rz(double a) {
  return Mat3::Rows({std::cos(a), -std::sin(a), 0}, {std::sin(a), std::cos(a), 0}, {0, 0, 1});
}
Mat3 Rx(double a) {
  return Mat3::Rows({1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)});
}

// Elements against a tilted plane, re-expressed against the ecliptic
// (z-x-z angles of the combined rotation).
void ToEcliptic(KeplerElements& o, double planeI, double planeNode) {
  const Mat3 r = Rz(planeNode) * Rx(planeI) * Rz(o.lan) * Rx(o.i) * Rz(o.argPeri);
  o.i = std::acos(std::clamp(r.m[2][2], -1.0, 1.0));
  if (std::sin(o.i) > 1e-12) {
    o.lan = std::atan2(r.m[0][2], -r.m[1][2]);
    o.argPeri = std::atan2(r.m[2][0], r.m[2][1]);
  } else {
    o.lan = 0;
    o.argPeri = std::atan2(r.m[1][0], r.m[0][0]);
  }
}

// Fills def from the fields; false with the problem on the first bad one.
bool ReadBody(const LineFields& f, const World& world, BodyDef& def, std::string& problem) {
  if (f.Names().size() != 1) {
    problem = "a body line needs exactly one name";
    return false;
  }
  if (auto key = f.UnknownKey(kBodyKeys)) {
    problem = "unknown field '" + *key + "'";
    return false;
  }
  def.name = f.Names()[0];
  double radiusKm = 0;
  if (!f.Number("mass", def.mass, problem) || !f.Number("radius", radiusKm, problem)) return false;
  def.radius = radiusKm * 1e3;
  std::string parent;
  if (!f.Text("parent", parent)) {
    return f.Vector("pos", def.pos, problem, Vec3{}) && f.Vector("vel", def.vel, problem, Vec3{});
  }
  def.parent = world.FindBody(parent);
  if (!def.parent) {
    problem = "unknown parent '" + parent + "'";
    return false;
  }
  KeplerElements& o = def.orbit;
  double a = 0, i = 0, node = 0, w = 0, m = 0, planeI = 0, planeNode = 0;
  if (f.Has("a") == f.Has("a_au")) {
    problem = "give exactly one of a (km) and a_au";
    return false;
  }
  if (f.Has("peri") && f.Has("argperi")) {
    problem = "give only one of peri and argperi";
    return false;
  }
  if (f.Has("L") && f.Has("M")) {
    problem = "give only one of L and M";
    return false;
  }
  const bool ok =
      f.Number(f.Has("a") ? "a" : "a_au", a, problem) && f.Number("e", o.e, problem, 0.0) &&
      f.Number("i", i, problem, 0.0) && f.Number("node", node, problem, 0.0) &&
      f.Number(f.Has("peri") ? "peri" : "argperi", w, problem, 0.0) &&
      f.Number(f.Has("L") ? "L" : "M", m, problem, 0.0) &&
      f.Number("epoch", o.epochMjd, problem, 51544.5) &&
      f.Number("plane_i", planeI, problem, 0.0) && f.Number("plane_node", planeNode, problem, 0.0);
  if (!ok) return false;
  o.a = f.Has("a") ? a * 1e3 : a * kAu;
  o.i = i * kDeg;
  o.lan = node * kDeg;
  // Longitudes are sums of angles: periapsis = node + argument of
  // periapsis, mean longitude = longitude of periapsis + mean anomaly.
  const double lonPeri = f.Has("peri") ? w : node + w;
  o.argPeri = (lonPeri - node) * kDeg;
  o.meanAnomaly = (f.Has("L") ? m - lonPeri : m) * kDeg;
  if (planeI != 0 || planeNode != 0) ToEcliptic(o, planeI * kDeg, planeNode * kDeg);
  return true;
}

}  // namespace

bool World::LoadSystem(const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) {
    Report(path, 0, "cannot read the system file");
    return false;
  }
  for (size_t n = 0; n < lines.size(); ++n) {
    const int lineNo = static_cast<int>(n + 1);
    LineFields f;
    std::string problem;
    if (!f.Parse(lines[n], problem)) {
      Report(path, lineNo, problem);
      continue;
    }
    if (f.Keyword().empty()) continue;
    if (f.Keyword() != "body") {
      Report(path, lineNo, "unknown keyword '" + f.Keyword() + "'");
      continue;
    }
    BodyDef def;
    if (!ReadBody(f, *this, def, problem)) {
      Report(path, lineNo, problem);
      continue;
    }
    Refusal why;
    if (!AddBody(def, &why)) Report(path, lineNo, why);
  }
  return true;
}

}  // namespace simhost
