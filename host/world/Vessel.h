// Vessels: masses, propellant, thrusters and their groups, docking ports and
// attachment points. The World moves them; this file holds their data.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "host/world/Object.h"
#include "host/world/Vec3.h"

namespace simhost {

class Body;
class Vessel;

// The host's thruster group numbers 0..14 (main, retro, hover, the six
// rotation groups, the six translation groups).
inline constexpr int kThrusterGroupCount = 15;

struct ThrusterDef {
  Vec3 pos;              //!< [m] vessel frame
  Vec3 dir{0, 0, 1};     //!< thrust direction, vessel frame (normalised on creation)
  double maxThrust = 0;  //!< [N]
  double isp = 0;        //!< exhaust velocity [m/s]
  std::vector<int> groups;
};

// Docking port or attachment point: position, approach direction and the
// "up" direction that orients the joined vessel. Vessel frame.
struct PortDef {
  Vec3 pos;
  Vec3 dir{0, 0, 1};
  Vec3 rot{0, 1, 0};
};

// Everything a class file gives. Vessels copy it on creation.
struct VesselClass {
  std::string name;
  double emptyMass = 0;      //!< [kg]
  double maxPropellant = 0;  //!< [kg]
  double propellant = -1;    //!< [kg] initial; negative: full
  Vec3 pmi{1, 1, 1};         //!< principal moments of inertia per unit mass [m^2]
  double size = 1;           //!< [m] mean radius
  std::vector<ThrusterDef> thrusters;
  std::vector<PortDef> docks;
  std::vector<PortDef> childAttachments;   // points where children hang
  std::vector<PortDef> parentAttachments;  // points by which this hangs on a parent
};

struct Thruster {
  Vessel* owner;
  ThrusterDef def;
  double level = 0;  // commanded, 0..1, held until set again
};

struct DockPort {
  Vessel* owner;
  PortDef def;
  DockPort* mate = nullptr;  // the port it is docked to
};

struct Attachment {
  Vessel* owner;
  PortDef def;
  bool toParent;               // true: this vessel hangs on a parent by this point
  Attachment* peer = nullptr;  // the point on the other vessel
};

class Vessel final : public Object {
 public:
  const std::string& ClassName() const { return cls_.name; }

  double Mass() const override { return cls_.emptyMass + propellant_; }
  double Radius() const override { return cls_.size; }
  Vec3 GlobalPos() const override;
  Vec3 GlobalVel() const override;

  double EmptyMass() const { return cls_.emptyMass; }
  double Propellant() const { return propellant_; }
  double MaxPropellant() const { return cls_.maxPropellant; }
  const Vec3& Pmi() const { return cls_.pmi; }

  // State relative to the body the world integrates it against (its gravity
  // reference, updated once per step). Global frame. [m], [m/s]
  const Body* StateRef() const { return ref_; }
  const Vec3& RefPos() const { return relPos_; }
  const Vec3& RefVel() const { return relVel_; }
  // Turns vessel-frame vectors into the global frame.
  const Mat3& Rotation() const { return rot_; }
  // Vessel frame [rad/s]: x pitch, y yaw, z bank, right-handed about the
  // vessel axes: +x turns the nose (+z) toward -y (pitch down), +y turns it
  // toward +x (yaw right), +z turns +y toward -x (bank left).
  const Vec3& AngularVel() const { return angVel_; }

  // Thrusters. Group numbers outside 0..14 give an empty group.
  size_t ThrusterCount() const { return thrusters_.size(); }
  Thruster& ThrusterAt(size_t i) { return *thrusters_[i]; }
  const Thruster& ThrusterAt(size_t i) const { return *thrusters_[i]; }
  bool Owns(const Thruster* th) const;
  const std::vector<Thruster*>& Group(int group) const;
  // Sets every thruster of the group (clamped to 0..1); held until set
  // again. Inline: modules command their groups in every step.
  void SetGroupLevel(int group, double level) {
    if (group < 0 || group >= kThrusterGroupCount) return;
    for (Thruster* th : groups_[group]) SetThrusterLevel(*th, level);
  }
  // Mean level of the group's thrusters; 0 for an empty group.
  double GroupLevel(int group) const;
  void SetThrusterLevel(Thruster& th, double level) {
    // NaN would poison the integration; treat it as "off".
    th.level = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
  }

  // Docking ports and attachment points.
  size_t DockCount() const { return docks_.size(); }
  DockPort* DockAt(size_t i) const { return i < docks_.size() ? docks_[i].get() : nullptr; }
  bool Owns(const DockPort* port) const;
  Vessel* DockStatus(const DockPort& port) const { return port.mate ? port.mate->owner : nullptr; }
  size_t AttachmentCount(bool toParent) const;
  Attachment* AttachmentAt(bool toParent, size_t i) const;
  bool Owns(const Attachment* point) const;
  Vessel* AttachmentStatus(const Attachment& point) const {
    return point.peer ? point.peer->owner : nullptr;
  }

  // Thrust of this vessel's own thrusters at their levels, 0 when empty.
  // Vessel frame: force [N], torque about the vessel origin [N m]; mass flow [kg/s].
  void OwnThrust(Vec3& force, Vec3& torque, double& massFlow) const;

 private:
  friend class World;
  friend class Physics;
  Vessel(std::string name, const VesselClass& cls);
  void SetPropellantClamped(double kg);

  VesselClass cls_;
  double propellant_ = 0;
  std::vector<std::unique_ptr<Thruster>> thrusters_;
  std::array<std::vector<Thruster*>, kThrusterGroupCount> groups_;
  std::vector<std::unique_ptr<DockPort>> docks_;
  std::vector<std::unique_ptr<Attachment>> childPoints_, parentPoints_;

  const Body* ref_ = nullptr;
  Vec3 relPos_, relVel_;
  Mat3 rot_;
  Vec3 angVel_;

  // Rigid placement in the joined group: its leader, this vessel's origin in
  // the leader's frame and the rotation from this frame into the leader's.
  // A leader lists its members, itself first.
  Vessel* leader_ = this;
  Vec3 offset_;
  Mat3 relRot_;
  std::vector<Vessel*> members_{this};
};

}  // namespace simhost
