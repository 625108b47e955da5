#include "host/world/Physics.h"

#include <algorithm>
#include <cmath>

#include "host/world/RigidGeometry.h"
#include "host/world/World.h"

namespace simhost {
namespace {

// Sub-step limits: a thousandth of the orbital period about the gravity
// reference keeps RK4's energy error far below 1e-6 per revolution; the turn
// limit keeps the attitude update (rotation vector per sub-step) accurate.
constexpr double kOrbitFraction = 1.0 / 1000;
constexpr double kMaxTurnPerSubstep = 0.05;  // [rad]
constexpr double kMaxSubsteps = 20000;

Vec3 Pull(double gm, const Vec3& d) {
  const double d2 = Dot(d, d);
  return d2 > 0 ? d * (gm / (d2 * std::sqrt(d2))) : Vec3{};
}

// Acceleration of a vessel at r relative to the reference body ref. Each
// other body pulls the reference too: the vessel feels only the difference
// (the tide), as it would if the reference fell freely among the bodies.
// Bodies run on fixed Kepler paths and do not pull each other, so taking
// the reference's path acceleration instead would leave a moon's whole
// pull on every vessel about its planet.
Vec3 Gravity(const std::vector<double>& gm, const BodyFrame& f, int ref, const Vec3& r) {
  const Vec3 origin = ref >= 0 ? f.pos[static_cast<size_t>(ref)] : Vec3{};
  Vec3 a;
  for (size_t j = 0; j < gm.size(); ++j) {
    if (gm[j] <= 0) continue;
    const Vec3 d = f.pos[j] - origin;  // zero for the reference itself
    a += Pull(gm[j], d - r);
    if (ref >= 0 && static_cast<int>(j) != ref) a -= Pull(gm[j], d);
  }
  return a;
}

Mat3 Scaled(const Mat3& m, double s) {
  Mat3 r = m;
  for (auto& row : r.m)
    for (double& x : row) x *= s;
  return r;
}

// a + s b
Mat3 Sum(const Mat3& a, const Mat3& b, double s) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[i][j] + s * b.m[i][j];
  return r;
}

// Skew(w) v = w x v.
Mat3 Skew(const Vec3& w) { return Mat3::Rows({0, -w.z, w.y}, {w.z, 0, -w.x}, {-w.y, w.x, 0}); }

}  // namespace

void Physics::Step(World& world, double dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  for (Vessel* lead : world.leaders_) Rebase(world, *lead);
  const int n = SubstepCount(world, dt);
  std::vector<double>& gm = world.gm_;
  gm.clear();
  for (const auto& b : world.bodies_) gm.push_back(b->Mu());
  BodyFrameCache& frames = world.frames_;
  frames.Reset(world.mjd0_);
  frames.Seed(world.frame_);
  const double t0 = world.simTime_;
  auto at = [&](int k) { return k == n ? t0 + dt : t0 + dt * k / n; };
  for (int k = 0; k < n; ++k)
    for (Vessel* lead : world.leaders_) AdvanceGroup(gm, frames, *lead, at(k), at(k + 1));
  world.simTime_ = t0 + dt;
  world.SetBodies(frames.At(world.simTime_));
}

void Physics::Rebase(World& world, Vessel& lead) {
  const Body* best = world.StrongestPull(lead.ref_, lead.relPos_);
  if (best == lead.ref_) return;
  const Vec3 oldPos = lead.ref_ ? lead.ref_->GlobalPos() : Vec3{};
  const Vec3 oldVel = lead.ref_ ? lead.ref_->GlobalVel() : Vec3{};
  lead.relPos_ += oldPos - best->GlobalPos();
  lead.relVel_ += oldVel - best->GlobalVel();
  lead.ref_ = best;
  World::SyncGroup(lead);
}

int Physics::SubstepCount(const World& world, double dt) {
  double n = 1;
  for (const Vessel* lead : world.leaders_) {
    if (lead->ref_ && lead->ref_->Mu() > 0) {
      const double r = Norm(lead->relPos_);
      const double period = 2 * M_PI * std::sqrt(r * r * r / lead->ref_->Mu());
      if (period > 0) n = std::max(n, std::ceil(dt / (period * kOrbitFraction)));
    }
    n = std::max(n, std::ceil(dt * Norm(lead->angVel_) / kMaxTurnPerSubstep));
  }
  return static_cast<int>(std::min(n, kMaxSubsteps));
}

// One sub-step of a joined group as one rigid body about its centre of mass.
// The group's geometry (centre of mass, inertia) is held for the sub-step;
// the mass falls linearly as propellant flows, and the sub-step is cut where
// a tank runs dry so that no thrust comes from an empty vessel.
void Physics::AdvanceGroup(const std::vector<double>& gm, BodyFrameCache& frames, Vessel& lead,
                           double ta, double tb) {
  const auto& members = lead.members_;
  double mass = 0;
  Vec3 com;
  for (const Vessel* m : members) {
    mass += m->Mass();
    com += m->offset_ * m->Mass();
  }
  com = com / mass;
  Mat3 inertia = Scaled(Mat3::Identity(), 0);
  for (const Vessel* m : members) {
    const double mm = m->Mass();
    const Vec3& p = m->Pmi();
    const Mat3 own = m->relRot_ * Mat3::Rows({mm * p.x, 0, 0}, {0, mm * p.y, 0}, {0, 0, mm * p.z}) *
                     Transpose(m->relRot_);
    inertia = Sum(inertia, own, 1);
    const Vec3 d = m->offset_ - com;
    // Parallel-axis term of the member's mass about the centre of mass.
    const Mat3 shift = Mat3::Rows({d.y * d.y + d.z * d.z, -d.x * d.y, -d.x * d.z},
                                  {-d.y * d.x, d.x * d.x + d.z * d.z, -d.y * d.z},
                                  {-d.z * d.x, -d.z * d.y, d.x * d.x + d.y * d.y});
    inertia = Sum(inertia, shift, mm);
  }
  const Mat3 inverse = InverseSymmetric(inertia);

  Mat3 rot = lead.rot_;
  Vec3 w = lead.angVel_;
  Vec3 r = lead.relPos_ + rot * com;
  Vec3 v = lead.relVel_ + rot * Cross(w, com);
  const int ref = lead.ref_ ? lead.ref_->Index() : -1;

  // Each piece but the last ends with a tank running dry, so there are at
  // most one more than the members; a piece that rounds to no length at all
  // (a tank too nearly empty for t's resolution) still empties its tank, so
  // the rest of the step is always simulated.
  double t = ta;
  for (size_t piece = 0; t < tb && piece <= members.size(); ++piece) {
    Vec3 force, torque;  // leader frame, about the centre of mass
    double flow = 0;
    double toDry = HUGE_VAL;  // [s] until the first tank runs dry
    for (const Vessel* m : members) {
      Vec3 f, tq;
      double own = 0;
      m->OwnThrust(f, tq, own);
      const Vec3 fq = m->relRot_ * f;
      force += fq;
      torque += m->relRot_ * tq + Cross(m->offset_ - com, fq);
      flow += own;
      if (own > 0) toDry = std::min(toDry, m->propellant_ / own);
    }
    const bool cut = toDry < tb - t;
    const double end = cut ? t + toDry : tb;
    const double h = end - t;

    // Rotation: RK4 on attitude and Euler's equations together; the
    // attitude at mid-piece (for the thrust direction) by Hermite
    // interpolation.
    auto spin = [&](const Vec3& om) { return inverse * (torque - Cross(om, inertia * om)); };
    auto turn = [](const Mat3& rr, const Vec3& om) { return rr * Skew(om); };
    const Vec3 kw1 = spin(w);
    const Mat3 kr1 = turn(rot, w);
    const Vec3 w2 = w + kw1 * (h / 2);
    const Mat3 q2 = Sum(rot, kr1, h / 2);
    const Vec3 kw2 = spin(w2);
    const Mat3 kr2 = turn(q2, w2);
    const Vec3 w3 = w + kw2 * (h / 2);
    const Mat3 q3 = Sum(rot, kr2, h / 2);
    const Vec3 kw3 = spin(w3);
    const Mat3 kr3 = turn(q3, w3);
    const Vec3 w4 = w + kw3 * h;
    const Mat3 q4 = Sum(rot, kr3, h);
    const Vec3 kw4 = spin(w4);
    const Mat3 kr4 = turn(q4, w4);
    const Vec3 w1 = w + (kw1 + 2 * kw2 + 2 * kw3 + kw4) * (h / 6);
    Mat3 rot1 = rot;
    for (const auto& [k, f] : {std::pair{&kr1, 1.0}, {&kr2, 2.0}, {&kr3, 2.0}, {&kr4, 1.0}})
      rot1 = Sum(rot1, *k, f * h / 6);
    rot1 = Orthonormalised(rot1);
    const Mat3 rotMid = Orthonormalised(
        Sum(Sum(Scaled(Sum(rot, rot1, 1.0), 0.5), kr1, h / 8), turn(rot1, w1), -h / 8));

    // Translation: RK4 with the thrust turning with the attitude.
    const double m0 = mass, mMid = mass - flow * h / 2, m1 = mass - flow * h;
    const BodyFrame& fa = frames.At(t);
    const BodyFrame& fm = frames.At(t + h / 2);
    const BodyFrame& fb = frames.At(end);
    const Vec3 a1 = Gravity(gm, fa, ref, r) + rot * force / m0;
    const Vec3 r2 = r + v * (h / 2), v2 = v + a1 * (h / 2);
    const Vec3 a2 = Gravity(gm, fm, ref, r2) + rotMid * force / mMid;
    const Vec3 r3 = r + v2 * (h / 2), v3 = v + a2 * (h / 2);
    const Vec3 a3 = Gravity(gm, fm, ref, r3) + rotMid * force / mMid;
    const Vec3 r4 = r + v3 * h, v4 = v + a3 * h;
    const Vec3 a4 = Gravity(gm, fb, ref, r4) + rot1 * force / m1;
    r += (v + 2 * v2 + 2 * v3 + v4) * (h / 6);
    v += (a1 + 2 * a2 + 2 * a3 + a4) * (h / 6);
    rot = rot1;
    w = w1;

    mass = 0;
    for (Vessel* m : members) {
      Vec3 f, tq;
      double own = 0;
      m->OwnThrust(f, tq, own);  // as at the start of the piece: nothing changed yet
      if (own > 0) {
        // The tanks that cut the piece are dry at its end whatever h rounded to.
        const double emptyIn = cut ? toDry : h;
        const bool dry = m->propellant_ <= own * emptyIn * (1 + 1e-12);
        m->propellant_ = dry ? 0.0 : m->propellant_ - own * h;
      }
      mass += m->Mass();
    }
    t = end;
  }

  lead.rot_ = rot;
  lead.angVel_ = w;
  lead.relPos_ = r - rot * com;
  lead.relVel_ = v - rot * Cross(w, com);
  World::SyncGroup(lead);
}

}  // namespace simhost
