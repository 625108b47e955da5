/*
 * Admits bodies and vessels after checking their numbers, and moves vessels on request. A vessel's
 * state is stored relative to a body and, in a joined group, follows from the leader's: SetState
 * and SetAttitude work back to the state the leader must have, write it, and let SyncGroup place
 * the members. Changes to the body list or the clock go through UpdateBodies, which refreshes the
 * cached frame and copies it into the bodies.
 */
#include "host/world/World.h"

#include <algorithm>
#include <cmath>

#include "host/world/Physics.h"
#include "host/world/RigidGeometry.h"

namespace simhost {
namespace {

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool ValidPort(const PortDef& p) {
  return Finite(p.pos) && Finite(p.rot) && Finite(p.dir) && Norm(p.dir) > 0;
}

// Gives the first fault found, or an empty string for a usable class. A negative initial
// propellant passes, since it means a full tank.
std::string CheckClass(const VesselClass& c) {
  if (!(std::isfinite(c.emptyMass) && c.emptyMass > 0)) return "empty mass must be positive";
  if (!(std::isfinite(c.maxPropellant) && c.maxPropellant >= 0))
    return "propellant capacity must not be negative";
  if (!(std::isfinite(c.propellant))) return "propellant must be a finite number";
  if (!(Finite(c.pmi) && c.pmi.x > 0 && c.pmi.y > 0 && c.pmi.z > 0))
    return "moments of inertia must be positive";
  if (!(std::isfinite(c.size) && c.size > 0)) return "size must be positive";
  for (const auto& t : c.thrusters) {
    if (!(Finite(t.pos) && Finite(t.dir) && Norm(t.dir) > 0)) return "thruster needs a direction";
    if (!(std::isfinite(t.maxThrust) && t.maxThrust >= 0)) return "thrust must not be negative";
    if (!(std::isfinite(t.isp) && t.isp > 0)) return "thruster ISP must be positive";
  }
  for (const auto* list : {&c.docks, &c.childAttachments, &c.parentAttachments})
    for (const auto& p : *list)
      if (!ValidPort(p)) return "port or attachment point needs a direction";
  return {};
}

}  // namespace

World::World() { UpdateBodies(); }
World::~World() = default;

void World::SetProblemSink(ProblemSink sink) { sink_ = std::move(sink); }

void World::Report(const std::string& file, int line, const std::string& problem) const {
  if (sink_) sink_(LoadProblem{file, line, problem});
}

// ---- Bodies ----

Body* World::AddBody(const BodyDef& def, Refusal* why) {
  auto refuse = [&](const std::string& text) -> Body* {
    if (why) *why = text;
    return nullptr;
  };
  if (def.name.empty()) return refuse("a body needs a name");
  if (FindBody(def.name) || FindVessel(def.name)) return refuse("name '" + def.name + "' is taken");
  if (!(std::isfinite(def.mass) && def.mass >= 0)) return refuse("mass must not be negative");
  if (!(std::isfinite(def.radius) && def.radius >= 0)) return refuse("radius must not be negative");
  if (def.parent) {
    if (!LookupBody(def.parent)) return refuse("parent is not a body of this world");
    const KeplerElements& o = def.orbit;
    if (!(std::isfinite(o.a) && o.a > 0)) return refuse("semi-major axis must be positive");
    if (!(std::isfinite(o.e) && o.e >= 0 && o.e < 1))
      return refuse("eccentricity must be in [0, 1)");
    for (double x : {o.i, o.lan, o.argPeri, o.meanAnomaly, o.epochMjd})
      if (!std::isfinite(x)) return refuse("orbital elements must be finite");
    // One of the two may be massless, but not both: masses 0 and 5 pass, 0 and 0 do not.
    if (def.parent->Mass() + def.mass <= 0) return refuse("an orbit needs mass");
  } else if (!Finite(def.pos) || !Finite(def.vel)) {
    return refuse("state must be finite");
  }
  // The number given is the list size before the body joins, so it equals its index. A parent must
  // be in the list already and thus stands before its satellites.
  bodies_.push_back(std::unique_ptr<Body>(new Body(static_cast<int>(bodies_.size()), def)));
  liveBodies_.Insert(bodies_.back().get());
  if (Body* parent = LookupBody(def.parent)) parent->satellites_.push_back(bodies_.back().get());
  UpdateBodies();
  return bodies_.back().get();
}

Body* World::FindBody(const std::string& name) const {
  for (const auto& b : bodies_)
    if (b->Name() == name) return b.get();
  return nullptr;
}

// The satellites in list order: the sum is the same, bit for bit, as one
// over the whole list, without a look at every body.
Vec3 World::Barycentre(const Body& body) const {
  // Mass 3 at x = 0 with a satellite of mass 1 at x = 8 gives a sum of 8 over a mass of 4: x = 2.
  double m = body.Mass();
  Vec3 sum = body.GlobalPos() * m;
  for (const Body* b : body.Satellites()) {
    m += b->Mass();
    sum += b->GlobalPos() * b->Mass();
  }
  return m > 0 ? sum / m : body.GlobalPos();
}

void World::UpdateBodies() {
  ComputeBodyFrame(bodies_, mjd0_, simTime_, frame_);
  SetBodies(frame_);
}

void World::SetBodies(const BodyFrame& frame) {
  // UpdateBodies passes frame_ itself, which needs no copy. Entry k belongs to body k, so a frame
  // must cover the whole list.
  if (&frame != &frame_) frame_ = frame;
  for (size_t k = 0; k < bodies_.size(); ++k) {
    bodies_[k]->pos_ = frame.pos[k];
    bodies_[k]->vel_ = frame.vel[k];
  }
}

// ---- Vessels ----

Vessel* World::CreateVessel(const std::string& name, const VesselClass& cls, Refusal* why) {
  std::string problem;
  if (name.empty())
    problem = "a vessel needs a name";
  else if (FindVessel(name) || FindBody(name))
    problem = "name '" + name + "' is taken";
  else
    problem = CheckClass(cls);
  if (!problem.empty()) {
    if (why) *why = problem;
    return nullptr;
  }
  vessels_.push_back(std::unique_ptr<Vessel>(new Vessel(name, cls)));
  liveVessels_.Insert(vessels_.back().get());
  Vessel* v = vessels_.back().get();
  // The pull is judged at the global origin, where the vessel starts. The negated body state puts
  // it there at rest: a body at x = 5 gives a relative x of -5. Without bodies ref_ stays null.
  v->ref_ = StrongestPull(nullptr, {});
  if (v->ref_) v->relPos_ = -v->ref_->GlobalPos(), v->relVel_ = -v->ref_->GlobalVel();
  leaders_.push_back(v);
  return v;
}

void World::DeleteVessel(Vessel* vessel) {
  if (!LookupVessel(vessel)) return;
  // The partner's link is cleared first, as it is reached through this one; left set, it would
  // point into the freed vessel.
  for (auto& port : vessel->docks_)
    if (port->mate) port->mate->mate = nullptr, port->mate = nullptr;
  for (auto* points : {&vessel->childPoints_, &vessel->parentPoints_})
    for (auto& p : *points)
      if (p->peer) p->peer->peer = nullptr, p->peer = nullptr;
  liveVessels_.Erase(vessel);
  vessels_.erase(vessels_.begin() + static_cast<std::ptrdiff_t>(IndexOf(*vessel)));
  RebuildGroups();
}

Vessel* World::FindVessel(const std::string& name) const {
  for (const auto& v : vessels_)
    if (v->Name() == name) return v.get();
  return nullptr;
}

size_t World::IndexOf(const Vessel& v) const {
  for (size_t i = 0; i < vessels_.size(); ++i)
    if (vessels_[i].get() == &v) return i;
  return vessels_.size();
}

// ---- States ----

namespace {

// obj minus ref, worked from the stored relative states where they share a
// body, so that small distances do not drown in the size of global
// coordinates. `stored` and `global` pick position or velocity; as
// template arguments they are direct calls, as each host call asks for one.
template <Vec3 (Object::*global)() const, const Vec3& (Vessel::*stored)() const>
Vec3 Difference(const Object& obj, const Object& ref) {
  const auto* ov = obj.Kind() == ObjectKind::Vessel ? static_cast<const Vessel*>(&obj) : nullptr;
  const auto* rv = ref.Kind() == ObjectKind::Vessel ? static_cast<const Vessel*>(&ref) : nullptr;
  // At 1e11 m from the origin doubles lie about 1.5e-5 m apart, at 7e6 m from a body about 1e-9 m,
  // so stored states are tried first. The second case holds ref minus obj and is negated; in the
  // third the shared body cancels out.
  if (ov && ov->StateRef() == &ref) return (ov->*stored)();
  if (rv && rv->StateRef() == &obj) return -(rv->*stored)();
  if (ov && rv && ov->StateRef() == rv->StateRef()) return (ov->*stored)() - (rv->*stored)();
  return (obj.*global)() - (ref.*global)();
}

}  // namespace

Vec3 World::RelativePos(const Object& obj, const Object& ref) const {
  return Difference<&Object::GlobalPos, &Vessel::RefPos>(obj, ref);
}

Vec3 World::RelativeVel(const Object& obj, const Object& ref) const {
  return Difference<&Object::GlobalVel, &Vessel::RefVel>(obj, ref);
}

void World::SetState(Vessel& v, const Object* ref, const Vec3& relPos, const Vec3& relVel) {
  if (!Finite(relPos) || !Finite(relVel)) return;
  // Express the wanted state relative to a body.
  const Body* body = nullptr;
  Vec3 pos = relPos, vel = relVel;
  if (ref && ref->Kind() == ObjectKind::Body) {
    body = static_cast<const Body*>(ref);
  } else if (ref) {
    const auto& rv = static_cast<const Vessel&>(*ref);
    body = rv.ref_;
    pos += rv.relPos_;
    vel += rv.relVel_;
  } else if (const Body* near = StrongestPull(nullptr, relPos)) {
    // Chosen by the pull at the target, not where the vessel is now. With no bodies the state
    // stays global.
    body = near;
    pos -= near->GlobalPos();
    vel -= near->GlobalVel();
  }
  Vessel& lead = *v.leader_;
  // The wanted state is for v's origin, but the leader's is stored, so v's arm and the velocity
  // its turning causes are taken off. With identity rotation, offset (0, 0, 10) and angular
  // velocity (0, 0.1, 0), a v at rest at 0 puts the leader at z = -10, moving at -1 m/s along x.
  const Vec3 arm = lead.rot_ * v.offset_;
  lead.ref_ = body;
  lead.relPos_ = pos - arm;
  lead.relVel_ = vel - lead.rot_ * Cross(lead.angVel_, v.offset_);
  SyncGroup(lead);
}

void World::SetAttitude(Vessel& v, const Mat3& rotation, const Vec3& angularVel) {
  if (!Finite(angularVel)) return;
  for (const auto& row : rotation.m)
    for (double x : row)
      if (!std::isfinite(x)) return;
  const Mat3 r = Orthonormalised(rotation);
  Vessel& lead = *v.leader_;
  // Turn the group about v's origin, which stays where it is.
  const Vec3 pivotPos = v.relPos_, pivotVel = v.relVel_;
  // v's rotation is the leader's times relRot_, so the transpose, the inverse of a rotation, gives
  // the leader's. Rotation and angular velocity come first because the next two lines use the new
  // values.
  lead.rot_ = r * Transpose(v.relRot_);
  lead.angVel_ = v.relRot_ * angularVel;
  lead.relPos_ = pivotPos - lead.rot_ * v.offset_;
  lead.relVel_ = pivotVel - lead.rot_ * Cross(lead.angVel_, v.offset_);
  SyncGroup(lead);
}

void World::SetPropellant(Vessel& v, double kg) { v.SetPropellantClamped(kg); }

const Body* World::GravityRef(const Vessel& v) const { return StrongestPull(v.ref_, v.relPos_); }

const Body* World::StrongestPull(const Body* ref, const Vec3& relPos) const {
  const Vec3 origin = ref ? ref->GlobalPos() : Vec3{};
  const Body* best = nullptr;
  double bestPull = -1;
  for (const auto& b : bodies_) {
    const Vec3 d = (b->GlobalPos() - origin) - relPos;
    const double r2 = Dot(d, d);
    // The gravitational constant is left out, as it scales each pull alike. Mass 100 at 10 m gives
    // 1 and mass 8 at 2 m gives 2, so the lighter body wins.
    const double pull = r2 > 0 ? b->Mass() / r2 : (b->Mass() > 0 ? INFINITY : 0);
    // A tie goes to the earlier body. Starting at -1 lets a massless one be chosen too.
    if (pull > bestPull) bestPull = pull, best = b.get();
  }
  return best;
}

// ---- Time ----

void World::SetMjd(double mjd) {
  if (!std::isfinite(mjd)) return;
  // The time simulated so far is kept and the start date moved: 60000 asked for after 43200 s
  // makes mjd0_ 59999.5.
  mjd0_ = mjd - simTime_ / 86400.0;
  UpdateBodies();
}

void World::Step(double dt) { Physics::Step(*this, dt); }

}  // namespace simhost
