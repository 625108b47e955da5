/*
 * Turns the host's state into two outputs: labelled text lines from PrintStatus and CSV rows from
 * TelemetryWriter. Both take the focus vessel's position and velocity relative to its gravity
 * reference body, or the global values when there is none, and print numbers through the same
 * formatter. PrintStatus also hands that state to OrbitOf, which derives the orbital elements.
 * Open must succeed before AfterStep writes anything, and the cells AfterStep writes must stay in
 * the order of TelemetryColumns.
 */
#include "host/shell/session/StatusReport.h"

#include <cmath>
#include <iomanip>
#include <vector>

#include "host/shell/session/ScenarioFile.h"

namespace simhost {
namespace {

constexpr int kStatusGroups = 9;  // main, retro, hover, the six rotation groups

// Host frame to the right-handed frame with the pole as third axis.
Vec3 Swap(const Vec3& v) { return {v.x, v.z, v.y}; }

std::string Num(double v) { return FormatNumber(v); }
std::string Vec(const Vec3& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }

// atan2 answers in -pi..pi; a negative angle is moved up one turn, so -pi/2 becomes 3*pi/2.
double Angle(double a) { return a < 0 ? a + 2 * M_PI : a; }

}  // namespace

OrbitReport OrbitOf(const Vec3& relPos, const Vec3& relVel, double mu) {
  OrbitReport o;
  // Swapped before the cross product: exchanging two axes mirrors space, so swapping h afterwards
  // would flip its sign and turn inclination i into pi - i.
  const Vec3 r = Swap(relPos), v = Swap(relVel);
  const double rn = Norm(r), v2 = Dot(v, v);
  // Both are divisors below; the caller gets a report of zeros.
  if (rn <= 0 || mu <= 0) return o;
  const Vec3 h = Cross(r, v);
  const double hn = Norm(h);
  // Points to the ascending node; its length is zero when the orbit lies in the reference plane.
  const Vec3 n{-h.y, h.x, 0};  // pole x h
  const double nn = Norm(n);
  // The eccentricity vector: it points to the periapsis and its length is e.
  const Vec3 ev = ((v2 - mu / rn) * r - Dot(r, v) * v) / mu;
  o.e = Norm(ev);
  const double energy = v2 / 2 - mu / rn;
  // Negative energy gives a positive a, a hyperbola a negative one. With mu 1, radius 1 and speed
  // 1 the energy is -0.5 and a is 1.
  o.a = energy != 0 ? -mu / (2 * energy) : INFINITY;
  // Rounding can push the quotient just past 1, where acos would give NaN; hence the clamps here
  // and below.
  o.i = hn > 0 ? std::acos(std::clamp(h.z / hn, -1.0, 1.0)) : 0;
  o.lan = nn > 0 ? Angle(std::atan2(n.y, n.x)) : 0;
  constexpr double kTiny = 1e-12;
  // Below this the direction of ev is rounding noise, so argPeri stays 0.
  if (o.e > kTiny) {
    if (nn > 0) {
      o.argPeri = std::acos(std::clamp(Dot(n, ev) / (nn * o.e), -1.0, 1.0));
      // acos covers only 0..pi; a periapsis below the reference plane belongs to the second half
      // turn.
      if (ev.z < 0) o.argPeri = 2 * M_PI - o.argPeri;
    } else {
      // Without a node the periapsis is measured from the x axis, and lan stays 0.
      o.argPeri = Angle(std::atan2(ev.y, ev.x));
    }
    o.trueAnomaly = std::acos(std::clamp(Dot(ev, r) / (o.e * rn), -1.0, 1.0));
    // Moving inward means the vessel is past apoapsis, in the second half of the orbit.
    if (Dot(r, v) < 0) o.trueAnomaly = 2 * M_PI - o.trueAnomaly;
  } else if (nn > 0) {
    // Circular: the anomaly counts from the node.
    o.trueAnomaly = std::acos(std::clamp(Dot(n, r) / (nn * rn), -1.0, 1.0));
    if (r.z < 0) o.trueAnomaly = 2 * M_PI - o.trueAnomaly;
  } else {
    o.trueAnomaly = Angle(std::atan2(r.y, r.x));
  }
  // Holds for a hyperbola too: a = -2 and e = 1.5 give 1. An infinite a would give NaN here, so a
  // parabola uses the angular momentum.
  o.periapsis = std::isfinite(o.a) ? o.a * (1 - o.e) : hn * hn / (2 * mu);
  if (o.a > 0 && o.e < 1) {
    o.apoapsis = o.a * (1 + o.e);
    o.period = 2 * M_PI * std::sqrt(o.a * o.a * o.a / mu);
  }
  return o;
}

void PrintStatus(HostState& host, std::ostream& out) {
  // "key: value unit"; readers take the number(s) before the unit.
  auto line = [&out](const char* key, const std::string& value, const char* unit = nullptr) {
    out << key << ": " << value;
    if (unit != nullptr) out << ' ' << unit;
    out << '\n';
  };
  World& w = host.world;
  line("mjd", Num(w.Mjd()), "d");
  line("simt", Num(w.SimTime()), "s");
  line("step", std::to_string(host.stepIndex));
  line("warp", Num(host.timeAcc), "x");
  line("dt", Num(host.frameLength), "s");
  line("vessels", std::to_string(w.VesselCount()));
  Vessel* v = host.focus;
  // The key is printed even without a focus vessel, with an empty value.
  line("focus", v ? v->Name() : std::string());
  if (v != nullptr) {
    line("class", v->ClassName());
    const Body* ref = w.GravityRef(*v);
    line("ref", ref ? ref->Name() : std::string());
    const Vec3 r = ref ? w.RelativePos(*v, *ref) : v->GlobalPos();
    const Vec3 vel = ref ? w.RelativeVel(*v, *ref) : v->GlobalVel();
    line("rpos", Vec(r), "m");
    line("rvel", Vec(vel), "m/s");
    line("radius", Num(Norm(r)), "m");
    line("speed", Num(Norm(vel)), "m/s");
    if (ref != nullptr) {
      line("altitude", Num(Norm(r) - ref->Radius()), "m");
      const OrbitReport o = OrbitOf(r, vel, ref->Mu());
      line("a", Num(o.a), "m");
      line("e", Num(o.e));
      line("i", Num(o.i), "rad");
      line("lan", Num(o.lan), "rad");
      line("argpe", Num(o.argPeri), "rad");
      line("trueanomaly", Num(o.trueAnomaly), "rad");
      line("period", Num(o.period), "s");
      line("periapsis", Num(o.periapsis), "m");
      line("apoapsis", Num(o.apoapsis), "m");
      // Heights above the surface, as a pilot reads them; an orbit that is
      // not bound has no apoapsis.
      line("periapsis-altitude", Num(o.periapsis - ref->Radius()), "m");
      // An apoapsis of 0 marks an unbound orbit; subtracting the radius from it would print a
      // false negative height.
      line("apoapsis-altitude", Num(o.apoapsis > 0 ? o.apoapsis - ref->Radius() : INFINITY), "m");
    }
    const Mat3& m = v->Rotation();
    std::string rot;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) rot += (rot.empty() ? "" : " ") + Num(m.m[i][j]);
    }
    line("rot", rot);
    line("avel", Vec(v->AngularVel()), "rad/s");
    line("mass", Num(v->Mass()), "kg");
    // What the engines push: the vessel with everything docked or attached.
    double stack = 0;
    for (const Vessel* joined : w.JoinedGroup(*v)) stack += joined->Mass();
    line("stack-mass", Num(stack), "kg");
    line("propellant", Num(v->Propellant()), "kg");
    for (int g = 0; g < kStatusGroups; ++g) {
      // The temporary string lives until the call returns, so the pointer from c_str() stays valid
      // inside line.
      line(("group" + std::to_string(g)).c_str(), Num(v->GroupLevel(g)));
    }
  }
  out << "end-status\n";
}

// The telemetry's columns. The first ones keep the names and places they
// always had (readers look them up by name; their units: MJD in days,
// metres, metres per second, radians per second, kilograms); the columns
// added later name their unit in brackets.
const std::vector<std::string>& TelemetryColumns() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> c = {"mjd", "rx", "ry", "rz", "vx", "vy", "vz"};
    for (const char* r : {"r11", "r12", "r13", "r21", "r22", "r23", "r31", "r32", "r33"})
      c.push_back(r);
    for (const char* x : {"wx", "wy", "wz", "propellant"}) c.push_back(x);
    for (int g = 0; g < kStatusGroups; ++g) c.push_back("group" + std::to_string(g));
    for (const char* x : {"simt [s]", "warp", "mass [kg]"}) c.push_back(x);
    return c;
  }();
  return columns;
}

bool TelemetryWriter::Open(const std::string& path, int every) {
  out_.open(path, std::ios::trunc);
  if (!out_) return false;
  // every_ is a divisor in AfterStep, so zero and negative values become 1.
  every_ = every > 0 ? every : 1;
  const auto& columns = TelemetryColumns();
  for (size_t i = 0; i < columns.size(); ++i) out_ << (i ? "," : "") << columns[i];
  out_ << '\n';
  return true;
}

void TelemetryWriter::AfterStep(HostState& host) {
  // count_ advances only while the file is open, and the first counted step is written: every_ = 3
  // gives steps 0, 3 and 6.
  if (!out_.is_open() || (count_++ % every_) != 0) return;
  World& w = host.world;
  Vessel* v = host.focus;
  out_ << Num(w.Mjd());
  if (v == nullptr) {
    // No focus vessel: the vessel's columns stay, empty.
    for (int k = 0; k < 19 + kStatusGroups; ++k) out_ << ',';
    // The 19 are 6 state, 9 rotation and 4 rate and propellant cells. With the groups, the date
    // and these three, the last one empty for the mass, the row has 32 cells like the header.
    out_ << ',' << Num(w.SimTime()) << ',' << Num(host.timeAcc) << ",\n";
    return;
  }
  const Body* ref = w.GravityRef(*v);
  const Vec3 r = ref ? w.RelativePos(*v, *ref) : v->GlobalPos();
  const Vec3 vel = ref ? w.RelativeVel(*v, *ref) : v->GlobalVel();
  for (double x : {r.x, r.y, r.z, vel.x, vel.y, vel.z}) out_ << ',' << Num(x);
  const Mat3& m = v->Rotation();
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out_ << ',' << Num(m.m[i][j]);
  }
  const Vec3& av = v->AngularVel();
  for (double x : {av.x, av.y, av.z, v->Propellant()}) out_ << ',' << Num(x);
  for (int g = 0; g < kStatusGroups; ++g) out_ << ',' << Num(v->GroupLevel(g));
  for (double x : {w.SimTime(), host.timeAcc, v->Mass()}) out_ << ',' << Num(x);
  out_ << '\n';
}

}  // namespace simhost
