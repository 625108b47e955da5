/*
 * Writes the host's state as text: PrintStatus gives one block of "key: value" lines, and
 * TelemetryWriter gives CSV rows as the steps go by. Both take the focus vessel's position and
 * velocity relative to the body that GravityRef picks, or the global ones when it picks none, and
 * both format numbers with FormatNumber. OrbitOf works out the orbital elements from that relative
 * state; PrintStatus prints them, while the CSV carries the raw state only. AfterStep writes
 * nothing until Open has succeeded.
 */
#include "host/shell/StatusReport.h"

#include <cmath>
#include <iomanip>

#include "host/shell/ScenarioFile.h"

namespace simhost {
namespace {

// The status lines, the CSV header, the full rows and the empty rows all loop to this count, which
// keeps the columns aligned.
constexpr int kStatusGroups = 9;  // main, retro, hover, the six rotation groups

// Host frame to the right-handed frame with the pole as third axis.
Vec3 Swap(const Vec3& v) { return {v.x, v.z, v.y}; }

std::string Num(double v) { return FormatNumber(v); }
std::string Vec(const Vec3& v) { return Num(v.x) + " " + Num(v.y) + " " + Num(v.z); }

// Moves an atan2 result from -pi..pi to 0..2 pi: -pi/2 becomes 3 pi/2.
double Angle(double a) { return a < 0 ? a + 2 * M_PI : a; }

}  // namespace

// A zero radius or a mu that is not positive returns the report with its default values, before
// anything is divided by them.
OrbitReport OrbitOf(const Vec3& relPos, const Vec3& relVel, double mu) {
  OrbitReport o;
  // Exchanging y and z mirrors the frame, so both vectors must be swapped before the cross product
  // or h would point the wrong way.
  const Vec3 r = Swap(relPos), v = Swap(relVel);
  const double rn = Norm(r), v2 = Dot(v, v);
  if (rn <= 0 || mu <= 0) return o;
  const Vec3 h = Cross(r, v);
  const double hn = Norm(h);
  // Points to the ascending node. It is zero when the orbit lies in the reference plane; the
  // angles then count from the x axis.
  const Vec3 n{-h.y, h.x, 0};  // pole x h
  const double nn = Norm(n);
  const Vec3 ev = ((v2 - mu / rn) * r - Dot(r, v) * v) / mu;
  o.e = Norm(ev);
  const double energy = v2 / 2 - mu / rn;
  // Negative for a hyperbola: mu 1, radius 1 and speed 2 give energy 1 and a = -0.5.
  o.a = energy != 0 ? -mu / (2 * energy) : INFINITY;
  // Rounding can push the quotient just past 1, where acos would give NaN; hence the clamps here
  // and below.
  o.i = hn > 0 ? std::acos(std::clamp(h.z / hn, -1.0, 1.0)) : 0;
  o.lan = nn > 0 ? Angle(std::atan2(n.y, n.x)) : 0;
  constexpr double kTiny = 1e-12;
  if (o.e > kTiny) {
    if (nn > 0) {
      o.argPeri = std::acos(std::clamp(Dot(n, ev) / (nn * o.e), -1.0, 1.0));
      // acos covers only 0..pi. A periapsis below the reference plane belongs to the other half of
      // the circle.
      if (ev.z < 0) o.argPeri = 2 * M_PI - o.argPeri;
    } else {
      o.argPeri = Angle(std::atan2(ev.y, ev.x));
    }
    o.trueAnomaly = std::acos(std::clamp(Dot(ev, r) / (o.e * rn), -1.0, 1.0));
    // A negative product means that the vessel is approaching periapsis, the half from pi to 2 pi.
    if (Dot(r, v) < 0) o.trueAnomaly = 2 * M_PI - o.trueAnomaly;
  } else if (nn > 0) {
    // Circular: the anomaly counts from the node.
    o.trueAnomaly = std::acos(std::clamp(Dot(n, r) / (nn * rn), -1.0, 1.0));
    if (r.z < 0) o.trueAnomaly = 2 * M_PI - o.trueAnomaly;
  } else {
    o.trueAnomaly = Angle(std::atan2(r.y, r.x));
  }
  // a is infinite for a parabola, so half the semi-latus rectum is used there. A hyperbola works
  // with the first form: a = -0.5 and e = 3 give 1.
  o.periapsis = std::isfinite(o.a) ? o.a * (1 - o.e) : hn * hn / (2 * mu);
  // Only a closed orbit has an apoapsis and a period; otherwise both keep their defaults.
  if (o.a > 0 && o.e < 1) {
    o.apoapsis = o.a * (1 + o.e);
    o.period = 2 * M_PI * std::sqrt(o.a * o.a * o.a / mu);
  }
  return o;
}

// Without a focus vessel the focus line is empty and the vessel lines are left out, but
// "end-status" still closes the block, so a reader can wait for it.
void PrintStatus(HostState& host, std::ostream& out) {
  World& w = host.world;
  out << "mjd: " << Num(w.Mjd()) << '\n';
  out << "simt: " << Num(w.SimTime()) << '\n';
  out << "step: " << host.stepIndex << '\n';
  out << "warp: " << Num(host.timeAcc) << '\n';
  out << "dt: " << Num(host.frameLength) << '\n';
  out << "vessels: " << w.VesselCount() << '\n';
  Vessel* v = host.focus;
  out << "focus: " << (v ? v->Name() : std::string()) << '\n';
  if (v != nullptr) {
    out << "class: " << v->ClassName() << '\n';
    const Body* ref = w.GravityRef(*v);
    out << "ref: " << (ref ? ref->Name() : std::string()) << '\n';
    const Vec3 r = ref ? w.RelativePos(*v, *ref) : v->GlobalPos();
    const Vec3 vel = ref ? w.RelativeVel(*v, *ref) : v->GlobalVel();
    out << "rpos: " << Vec(r) << '\n';
    out << "rvel: " << Vec(vel) << '\n';
    out << "radius: " << Num(Norm(r)) << '\n';
    out << "speed: " << Num(Norm(vel)) << '\n';
    if (ref != nullptr) {
      out << "altitude: " << Num(Norm(r) - ref->Radius()) << '\n';
      const OrbitReport o = OrbitOf(r, vel, ref->Mu());
      out << "a: " << Num(o.a) << '\n';
      out << "e: " << Num(o.e) << '\n';
      out << "i: " << Num(o.i) << '\n';
      out << "lan: " << Num(o.lan) << '\n';
      out << "argpe: " << Num(o.argPeri) << '\n';
      out << "trueanomaly: " << Num(o.trueAnomaly) << '\n';
      out << "period: " << Num(o.period) << '\n';
      out << "periapsis: " << Num(o.periapsis) << '\n';
      out << "apoapsis: " << Num(o.apoapsis) << '\n';
    }
    const Mat3& m = v->Rotation();
    out << "rot:";
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) out << ' ' << Num(m.m[i][j]);
    }
    out << '\n';
    out << "avel: " << Vec(v->AngularVel()) << '\n';
    out << "mass: " << Num(v->Mass()) << '\n';
    out << "propellant: " << Num(v->Propellant()) << '\n';
    for (int g = 0; g < kStatusGroups; ++g) {
      out << "group" << g << ": " << Num(v->GroupLevel(g)) << '\n';
    }
  }
  out << "end-status\n";
}

// An interval below 1 becomes 1, since AfterStep divides by it.
bool TelemetryWriter::Open(const std::string& path, int every) {
  out_.open(path, std::ios::trunc);
  if (!out_) return false;
  every_ = every > 0 ? every : 1;
  out_ << "mjd,rx,ry,rz,vx,vy,vz,r11,r12,r13,r21,r22,r23,r31,r32,r33,wx,wy,wz,propellant";
  for (int g = 0; g < kStatusGroups; ++g) out_ << ",group" << g;
  out_ << '\n';
  return true;
}

void TelemetryWriter::AfterStep(HostState& host) {
  // The count advances only while the file is open, and the first call writes a row: with every_
  // at 3, calls 1, 4 and 7 do.
  if (!out_.is_open() || (count_++ % every_) != 0) return;
  World& w = host.world;
  Vessel* v = host.focus;
  out_ << Num(w.Mjd());
  // The 19 fixed columns after mjd are 6 for position and velocity, 9 for rotation, 3 for angular
  // velocity and 1 for propellant.
  if (v == nullptr) {
    // No focus vessel: the columns stay, empty.
    for (int k = 0; k < 19 + kStatusGroups; ++k) out_ << ',';
    out_ << '\n';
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
  out_ << '\n';
}

}  // namespace simhost
