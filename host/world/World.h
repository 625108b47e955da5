// The simulated world of simhost: celestial bodies, vessels, physics, time.
// Every Body, Vessel, Thruster, DockPort and Attachment keeps its address for
// its whole life, so the host API can hand out pointers as handles; Lookup
// functions tell whether a handle still names a live object.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/world/Body.h"
#include "host/world/BodyStates.h"
#include "host/world/HandleSet.h"
#include "host/world/LoadProblem.h"
#include "host/world/Vec3.h"
#include "host/world/Vessel.h"

namespace simhost {

// Why a join or a state change was refused (World returns false and fills it).
using Refusal = std::string;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Where bad lines of system and class files are reported (default: none).
  void SetProblemSink(ProblemSink sink);

  // ---- Bodies ----
  // Adds the bodies of a system file after the existing ones. False only
  // when the file cannot be read; bad lines are reported and skipped.
  bool LoadSystem(const std::string& path);
  // nullptr (and the reason) when the definition is unusable: empty or
  // duplicate name, parent not of this world, non-finite or negative numbers,
  // e outside [0, 1), a <= 0 on an orbit.
  Body* AddBody(const BodyDef& def, Refusal* why = nullptr);
  size_t BodyCount() const { return bodies_.size(); }
  Body* BodyAt(size_t i) const { return i < bodies_.size() ? bodies_[i].get() : nullptr; }
  Body* FindBody(const std::string& name) const;
  // Mass-weighted mean position of a body and the bodies whose parent it is.
  Vec3 Barycentre(const Body& body) const;

  // ---- Vessel classes ----
  // Folder searched for "<name>.vcl" by LoadClass(name).
  void SetClassDirectory(const std::string& dir);
  // A class by name (from the class folder, read once and kept) or by the
  // path of a class file. Empty when the file cannot be read; bad lines are
  // reported and skipped.
  std::optional<VesselClass> LoadClass(const std::string& nameOrPath);

  // ---- Vessels ----
  // nullptr (and the reason) for an empty or duplicate name or unusable
  // class numbers. The new vessel is at rest at the global origin with the
  // identity rotation until SetState.
  Vessel* CreateVessel(const std::string& name, const VesselClass& cls, Refusal* why = nullptr);
  // Undocks and detaches it first. The pointer is invalid afterwards.
  void DeleteVessel(Vessel* vessel);
  size_t VesselCount() const { return vessels_.size(); }
  Vessel* VesselAt(size_t i) const { return i < vessels_.size() ? vessels_[i].get() : nullptr; }
  Vessel* FindVessel(const std::string& name) const;

  // Handle checks: the object if the pointer names a live one, else
  // nullptr. Every host call makes one: a set keeps it constant-time, and
  // only an address found in the set is turned back into an object.
  Object* LookupObject(const void* handle) const {
    if (Body* b = LookupBody(handle)) return b;
    return LookupVessel(handle);
  }
  Body* LookupBody(const void* handle) const {
    return liveBodies_.Contains(handle) ? static_cast<Body*>(const_cast<void*>(handle)) : nullptr;
  }
  Vessel* LookupVessel(const void* handle) const {
    return liveVessels_.Contains(handle) ? static_cast<Vessel*>(const_cast<void*>(handle))
                                         : nullptr;
  }

  // ---- States ----
  // Global position/velocity of obj minus that of ref. [m], [m/s]
  Vec3 RelativePos(const Object& obj, const Object& ref) const;
  Vec3 RelativeVel(const Object& obj, const Object& ref) const;
  // Places the vessel at pos/vel relative to ref (nullptr: global). A vessel
  // joined to others moves its whole group rigidly with it.
  void SetState(Vessel& v, const Object* ref, const Vec3& relPos, const Vec3& relVel);
  // Rotation (vessel to global; re-orthonormalised) and angular velocity
  // (vessel frame); a joined group turns rigidly with it.
  void SetAttitude(Vessel& v, const Mat3& rotation, const Vec3& angularVel);
  void SetPropellant(Vessel& v, double kg);  // clamped to 0..max
  // The body whose pull on the vessel is strongest.
  const Body* GravityRef(const Vessel& v) const;

  // ---- Joining ----
  // Docks port b of vessel b to port a of vessel a: b is moved so that the
  // ports meet face to face with their rot directions aligned. False when a
  // port is missing or busy, the vessels are the same or already joined.
  bool Dock(Vessel& a, size_t portA, Vessel& b, size_t portB, Refusal* why = nullptr);
  bool Undock(Vessel& v, size_t port);  // false if that port holds nothing
  // Hangs child by its parent point childPoint on parent's child point
  // parentPoint: the points coincide, dir and rot aligned.
  bool Attach(Vessel& parent, size_t parentPoint, Vessel& child, size_t childPoint,
              Refusal* why = nullptr);
  bool Detach(Vessel& child, size_t childPoint);  // false if it hangs on nothing
  // Vessels rigidly joined with v (docked or attached, transitively), v first.
  std::vector<Vessel*> JoinedGroup(const Vessel& v) const;

  // ---- Time ----
  double Mjd() const { return mjd0_ + simTime_ / 86400.0; }
  double SimTime() const { return simTime_; }  //!< [s] since the world's start
  // Moves the clock (bodies follow; vessels keep their relative states).
  void SetMjd(double mjd);
  // Advances everything by dt seconds (any length: long steps are split).
  void Step(double dt);

 private:
  friend class Physics;
  // Body states (and the cached frame) at the current time.
  void UpdateBodies();
  void SetBodies(const BodyFrame& frame);
  // Recomputes the joined groups after a dock, attach or their undoing.
  void RebuildGroups();
  // Places every member of v's group from its leader's state.
  static void SyncGroup(Vessel& leader);
  const Body* StrongestPull(const Body* ref, const Vec3& relPos) const;
  size_t IndexOf(const Vessel& v) const;
  void Report(const std::string& file, int line, const std::string& problem) const;

  ProblemSink sink_;
  std::vector<std::unique_ptr<Body>> bodies_;
  std::vector<std::unique_ptr<Vessel>> vessels_;
  HandleSet liveBodies_, liveVessels_;  // for the handle checks
  std::string classDir_;
  std::map<std::string, VesselClass> classes_;
  std::vector<Vessel*> leaders_;
  double mjd0_ = 51544.5;
  double simTime_ = 0;
  BodyFrame frame_;  // bodies at simTime_
  // Scratch of Physics::Step, kept so that steps do not allocate.
  BodyFrameCache frames_{bodies_, mjd0_};
  std::vector<double> gm_;
};

}  // namespace simhost
