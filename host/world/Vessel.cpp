/*
 * Builds a vessel from its class definition and answers questions about its parts, position and
 * thrust. The constructor creates the thrusters, docks and attachment points as heap objects owned
 * by the vessel; groups and ownership checks then work with raw pointers to them. OwnThrust turns
 * thruster levels and the remaining propellant into force, torque and mass flow, from which
 * Physics moves the vessel and drains propellant_.
 */
#include "host/world/Vessel.h"

#include <algorithm>
#include <cmath>

#include "host/world/Body.h"

namespace simhost {
namespace {

// Group returns a reference, so an invalid group number needs an empty list that outlives the
// call.
const std::vector<Thruster*> kNoThrusters;

// Unit approach direction and a unit "up" perpendicular to it, whatever the
// class file gave (an up along the approach falls back to a fixed axis).
PortDef Orthonormal(PortDef p) {
  p.dir = Unit(p.dir);
  Vec3 up = p.rot - p.dir * Dot(p.rot, p.dir);
  // The fallback axis is chosen well away from dir so the cross product cannot vanish: dir {1,0,0}
  // picks the y axis and gives up {0,0,1}.
  if (Norm(up) < 1e-9) up = Cross(p.dir, std::fabs(p.dir.x) < 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0});
  p.rot = Unit(up);
  return p;
}

// Compares addresses only and never dereferences item.
template <class T>
bool Contains(const std::vector<std::unique_ptr<T>>& items, const T* item) {
  for (const auto& p : items)
    if (p.get() == item) return true;
  return false;
}

}  // namespace

Vessel::Vessel(std::string name, const VesselClass& cls)
    : Object(ObjectKind::Vessel, std::move(name)), cls_(cls) {
  // A negative class value means a full tank; other values are capped at the maximum.
  propellant_ =
      cls.propellant < 0 ? cls.maxPropellant : std::min(cls.propellant, cls.maxPropellant);
  for (const auto& def : cls.thrusters) {
    auto th = std::make_unique<Thruster>(Thruster{this, def, 0.0});
    th->def.dir = Unit(def.dir);
    // A thruster may join several groups; numbers outside the range are skipped.
    for (int g : def.groups)
      if (g >= 0 && g < kThrusterGroupCount) groups_[g].push_back(th.get());
    // Moving the unique_ptr leaves the thruster at its address, so the pointers just stored in
    // groups_ stay good.
    thrusters_.push_back(std::move(th));
  }
  for (const auto& def : cls.docks)
    docks_.push_back(std::make_unique<DockPort>(DockPort{this, Orthonormal(def), nullptr}));
  for (const auto& def : cls.childAttachments)
    childPoints_.push_back(
        std::make_unique<Attachment>(Attachment{this, Orthonormal(def), false, nullptr}));
  for (const auto& def : cls.parentAttachments)
    parentPoints_.push_back(
        std::make_unique<Attachment>(Attachment{this, Orthonormal(def), true, nullptr}));
}

// Without a reference body, relPos_ is already the global position.
Vec3 Vessel::GlobalPos() const { return ref_ ? ref_->GlobalPos() + relPos_ : relPos_; }
Vec3 Vessel::GlobalVel() const { return ref_ ? ref_->GlobalVel() + relVel_ : relVel_; }

bool Vessel::Owns(const Thruster* th) const { return Contains(thrusters_, th); }
bool Vessel::Owns(const DockPort* port) const { return Contains(docks_, port); }
bool Vessel::Owns(const Attachment* point) const {
  return Contains(childPoints_, point) || Contains(parentPoints_, point);
}

const std::vector<Thruster*>& Vessel::Group(int group) const {
  return group >= 0 && group < kThrusterGroupCount ? groups_[group] : kNoThrusters;
}

// Plain mean of the levels, not weighted by thrust: levels 1 and 0 give 0.5 whatever their
// maxThrust.
double Vessel::GroupLevel(int group) const {
  const auto& g = Group(group);
  if (g.empty()) return 0.0;
  double sum = 0;
  for (const Thruster* th : g) sum += th->level;
  return sum / static_cast<double>(g.size());
}

size_t Vessel::AttachmentCount(bool toParent) const {
  return toParent ? parentPoints_.size() : childPoints_.size();
}

Attachment* Vessel::AttachmentAt(bool toParent, size_t i) const {
  const auto& points = toParent ? parentPoints_ : childPoints_;
  return i < points.size() ? points[i].get() : nullptr;
}

// Torque is taken about the vessel's own origin; Physics::AdvanceGroup adds the lever arm to the
// group's centre of mass.
void Vessel::OwnThrust(Vec3& force, Vec3& torque, double& massFlow) const {
  force = {};
  torque = {};
  massFlow = 0;
  if (propellant_ <= 0) return;
  for (const auto& th : thrusters_) {
    if (th->level <= 0) continue;
    const double f = th->level * th->def.maxThrust;
    const Vec3 fv = th->def.dir * f;
    force += fv;
    torque += Cross(th->def.pos, fv);
    // isp acts as an exhaust speed: 1000 N at 2500 m/s uses 0.4 kg/s.
    massFlow += f / th->def.isp;
  }
}

void Vessel::SetPropellantClamped(double kg) {
  // NaN keeps the present amount, since clamp would let it through.
  propellant_ = std::isnan(kg) ? propellant_ : std::clamp(kg, 0.0, cls_.maxPropellant);
}

}  // namespace simhost
