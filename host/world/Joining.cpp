// Docking and attachment: placing the joined vessel, and keeping each joined
// group a rigid whole led by its earliest-created member.
#include <algorithm>

#include "host/world/RigidGeometry.h"
#include "host/world/World.h"

namespace simhost {
namespace {

void Refuse(Refusal* why, const std::string& text) {
  if (why) *why = text;
}

// Puts b's group where b's port frame (placed by q, o in a's frame) says,
// moving with a's group.
void PlaceJoined(World& world, const Vessel& a, Vessel& b, const Mat3& q, const Vec3& o) {
  // q turns vectors from b's frame into a's, so its transpose gives the shared spin in b's own
  // axes. The velocity below adds the spin's lever arm: 10 m off a's axis at 0.1 rad/s, b needs 1
  // m/s more than a to stay in place.
  world.SetAttitude(b, a.Rotation() * q, Transpose(q) * a.AngularVel());
  world.SetState(b, a.StateRef(), a.RefPos() + a.Rotation() * o,
                 a.RefVel() + a.Rotation() * Cross(a.AngularVel(), o));
}

}  // namespace

bool World::Dock(Vessel& a, size_t portA, Vessel& b, size_t portB, Refusal* why) {
  DockPort* pa = a.DockAt(portA);
  DockPort* pb = b.DockAt(portB);
  if (!pa || !pb) return Refuse(why, "no such docking port"), false;
  if (pa->mate || pb->mate) return Refuse(why, "docking port in use"), false;
  // Joining two members of one group would close a loop and ask b to move relative to vessels it
  // is already fixed to.
  if (a.leader_ == b.leader_) return Refuse(why, "vessels are already joined"), false;
  // Face to face: b's approach direction opposite a's, their ups aligned.
  const Mat3 q =
      PortFrame(-pa->def.dir, pa->def.rot) * Transpose(PortFrame(pb->def.dir, pb->def.rot));
  // Solves o + q * posB = posA, which makes the two ports coincide. With both ports at 0,0,5
  // facing +z, q turns b's to 0,0,-5 and b lands at 0,0,10 in a's frame.
  PlaceJoined(*this, a, b, q, pa->def.pos - q * pb->def.pos);
  pa->mate = pb;
  pb->mate = pa;
  RebuildGroups();
  return true;
}

// Either partner's port will do, since the link is cleared on both sides. Nothing is moved: each
// part goes on from the state it had in the group.
bool World::Undock(Vessel& v, size_t port) {
  DockPort* p = v.DockAt(port);
  if (!p || !p->mate) return false;
  p->mate->mate = nullptr;
  p->mate = nullptr;
  RebuildGroups();
  return true;
}

bool World::Attach(Vessel& parent, size_t parentPoint, Vessel& child, size_t childPoint,
                   Refusal* why) {
  Attachment* p = parent.AttachmentAt(false, parentPoint);
  Attachment* c = child.AttachmentAt(true, childPoint);
  if (!p || !c) return Refuse(why, "no such attachment point"), false;
  if (p->peer) return Refuse(why, "attachment point in use"), false;
  // A child hangs on one parent at most, so its other points are checked too, not just the chosen
  // one.
  for (size_t i = 0; i < child.AttachmentCount(true); ++i)
    if (child.AttachmentAt(true, i)->peer) return Refuse(why, "child already has a parent"), false;
  if (parent.leader_ == child.leader_) return Refuse(why, "vessels are already joined"), false;
  // The points coincide with direction and up aligned.
  const Mat3 q = PortFrame(p->def.dir, p->def.rot) * Transpose(PortFrame(c->def.dir, c->def.rot));
  PlaceJoined(*this, parent, child, q, p->def.pos - q * c->def.pos);
  p->peer = c;
  c->peer = p;
  RebuildGroups();
  return true;
}

bool World::Detach(Vessel& child, size_t childPoint) {
  Attachment* c = child.AttachmentAt(true, childPoint);
  if (!c || !c->peer) return false;
  c->peer->peer = nullptr;
  c->peer = nullptr;
  RebuildGroups();
  return true;
}

// Returns a copy with v moved to the front and the others in their order: asked for C, the group A
// B C D comes back as C A B D.
std::vector<Vessel*> World::JoinedGroup(const Vessel& v) const {
  std::vector<Vessel*> group = v.leader_->members_;
  const auto it = std::find(group.begin(), group.end(), &v);
  if (it != group.end()) std::rotate(group.begin(), it, it + 1);
  return group;
}

// Must run after every change to a link. It walks the links outwards from the first vessel that
// has no leader yet, which makes that vessel the leader; a leader_ already set marks a vessel as
// visited, so each joins one group once.
void World::RebuildGroups() {
  for (auto& v : vessels_) v->leader_ = nullptr;
  leaders_.clear();
  for (auto& owned : vessels_) {
    Vessel* lead = owned.get();
    if (lead->leader_) continue;
    std::vector<Vessel*> group{lead};
    lead->leader_ = lead;
    for (size_t k = 0; k < group.size(); ++k) {
      std::vector<Vessel*> next;
      for (auto& p : group[k]->docks_)
        if (p->mate) next.push_back(p->mate->owner);
      for (auto* points : {&group[k]->childPoints_, &group[k]->parentPoints_})
        for (auto& p : *points)
          if (p->peer) next.push_back(p->peer->owner);
      for (Vessel* n : next)
        if (!n->leader_) n->leader_ = lead, group.push_back(n);
    }
    std::sort(group.begin() + 1, group.end(),
              [&](const Vessel* x, const Vessel* y) { return IndexOf(*x) < IndexOf(*y); });
    // Offsets are measured from where the vessels stand now, so a new partner has to be placed
    // before this runs.
    const Mat3 back = Transpose(lead->rot_);
    for (Vessel* m : group) {
      m->offset_ = back * RelativePos(*m, *lead);
      // relRot_ is reused at each sync, so rounding errors in the product are removed here once.
      m->relRot_ = Orthonormalised(back * m->rot_);
      m->members_.clear();
    }
    lead->offset_ = {};
    lead->relRot_ = Mat3::Identity();
    lead->members_ = std::move(group);
    SyncGroup(*lead);
    leaders_.push_back(lead);
  }
}

// State flows from the leader to the members only, and from fixed offsets, so members cannot drift
// apart over many steps. A change to the leader's state reaches them only through this call.
void World::SyncGroup(Vessel& lead) {
  for (Vessel* m : lead.members_) {
    if (m == &lead) continue;
    m->ref_ = lead.ref_;
    m->relPos_ = lead.relPos_ + lead.rot_ * m->offset_;
    // Spin and offset are both in the leader's frame, so the cross product is taken there before
    // it is rotated out.
    m->relVel_ = lead.relVel_ + lead.rot_ * Cross(lead.angVel_, m->offset_);
    m->rot_ = lead.rot_ * m->relRot_;
    m->angVel_ = Transpose(m->relRot_) * lead.angVel_;
  }
}

}  // namespace simhost
