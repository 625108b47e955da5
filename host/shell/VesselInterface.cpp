// VESSEL: the interface object of one vessel. Every method checks that its
// vessel still exists; a deleted one gives empty results and a log line.
#include <cmath>

#include "host/api/Vessel.h"
#include "host/shell/HostState.h"

using namespace simhost;

namespace {

// The call's host and vessel (nullptr with a log line when it is gone).
struct Call {
  HostState* host;
  Vessel* vessel;
};

// The call is recorded before the handle is resolved, so a call on a deleted vessel still leaves a
// host call record. RecordCall is also where an armed throw fires, so this stays ahead of a
// method's other work. Without a host, ResolveVessel logs "no simulation" and gives nullptr. A
// non-null vessel therefore implies a non-null host, which is why the methods use c.host after
// testing c.vessel alone.
Call Begin(OBJHANDLE handle, const char* function) {
  HostState* h = CurrentHost();
  if (h != nullptr) RecordCall(*h, handle, function);
  return {h, ResolveVessel(h, handle, function)};
}

// Accepts 0 to kThrusterGroupCount - 1. The enum arrives as a plain int, so a number cast into
// THGROUP_TYPE is refused here before it reaches the vessel's group functions.
bool ValidGroup(int group, const char* function) {
  if (group >= 0 && group < kThrusterGroupCount) return true;
  ReportBadCall(function, "unknown thruster group " + std::to_string(group));
  return false;
}

// A missing vessel returns without a report, because Begin has already logged it. The cast reads
// nothing from the thruster; callers read its fields only after Owns has accepted the pointer.
const Thruster* ThrusterOf(const Call& c, THRUSTER_HANDLE th, const char* function) {
  if (c.vessel == nullptr) return nullptr;
  auto* t = static_cast<const Thruster*>(th);
  if (th == nullptr) {
    // Reported apart from a foreign handle, so that the refusal is marked as an empty handle and
    // can reach the installed reporter.
    ReportEmptyHandle(function, "thruster");
    return nullptr;
  }
  if (!c.vessel->Owns(t)) {
    ReportBadCall(function, "not a thruster of this vessel");
    return nullptr;
  }
  return t;
}

}  // namespace

// The handle is stored unchecked and fmodel is ignored. Methods that need the vessel look it up
// again at each call, so this object may outlive it.
VESSEL::VESSEL(OBJHANDLE hVessel, int fmodel) : hVessel_(hVessel) { (void)fmodel; }
VESSEL::~VESSEL() = default;

// The handle is not resolved here: the interface of a deleted vessel still returns it, with no log
// line.
OBJHANDLE VESSEL::GetHandle() const {
  if (HostState* h = CurrentHost()) RecordCall(*h, hVessel_, "GetHandle");
  return hVessel_;
}

const char* VESSEL::GetName() const {
  Call c = Begin(hVessel_, "GetName");
  // A vessel that is gone gives an empty string and not nullptr, so a module can print or compare
  // the result without a null test.
  return c.vessel ? c.vessel->Name().c_str() : "";
}

const char* VESSEL::GetClassName() const {
  Call c = Begin(hVessel_, "GetClassName");
  return c.vessel ? c.vessel->ClassName().c_str() : "";
}

double VESSEL::GetMass() const {
  Call c = Begin(hVessel_, "GetMass");
  return c.vessel ? c.vessel->Mass() : 0.0;
}

double VESSEL::GetEmptyMass() const {
  Call c = Begin(hVessel_, "GetEmptyMass");
  return c.vessel ? c.vessel->EmptyMass() : 0.0;
}

double VESSEL::GetFuelMass() const {
  Call c = Begin(hVessel_, "GetFuelMass");
  return c.vessel ? c.vessel->Propellant() : 0.0;
}

double VESSEL::GetMaxFuelMass() const {
  Call c = Begin(hVessel_, "GetMaxFuelMass");
  return c.vessel ? c.vessel->MaxPropellant() : 0.0;
}

OBJHANDLE VESSEL::GetGravityRef() const {
  Call c = Begin(hVessel_, "GetGravityRef");
  if (c.vessel == nullptr) return nullptr;
  const Body* ref = c.host->world.GravityRef(*c.vessel);
  // The pointer becomes an Object* before it turns into an untyped handle, because handles carry
  // the address of the Object part. The const_cast is needed because OBJHANDLE has no const.
  return ref ? const_cast<Object*>(static_cast<const Object*>(ref)) : nullptr;
}

void VESSEL::GetGlobalPos(VECTOR3& pos) const {
  Call c = Begin(hVessel_, "GetGlobalPos");
  pos = c.vessel ? ToApi(c.vessel->GlobalPos()) : VECTOR3{0, 0, 0};
}

void VESSEL::GetGlobalVel(VECTOR3& vel) const {
  Call c = Begin(hVessel_, "GetGlobalVel");
  vel = c.vessel ? ToApi(c.vessel->GlobalVel()) : VECTOR3{0, 0, 0};
}

void VESSEL::GetRelativePos(OBJHANDLE hRef, VECTOR3& pos) const {
  Call c = Begin(hVessel_, "GetRelativePos");
  // Zeroed before the lookups, so that a deleted vessel and an empty or unknown hRef both leave a
  // defined result.
  pos = {0, 0, 0};
  if (c.vessel == nullptr) return;
  if (Object* ref = ResolveObject(c.host, hRef, "GetRelativePos")) {
    pos = ToApi(c.host->world.RelativePos(*c.vessel, *ref));
  }
}

void VESSEL::GetRelativeVel(OBJHANDLE hRef, VECTOR3& vel) const {
  Call c = Begin(hVessel_, "GetRelativeVel");
  vel = {0, 0, 0};
  if (c.vessel == nullptr) return;
  if (Object* ref = ResolveObject(c.host, hRef, "GetRelativeVel")) {
    vel = ToApi(c.host->world.RelativeVel(*c.vessel, *ref));
  }
}

void VESSEL::GetRotationMatrix(MATRIX3& R) const {
  Call c = Begin(hVessel_, "GetRotationMatrix");
  // The fallback is the identity and not zeros, so a module that multiplies by it gets its vectors
  // back unchanged.
  R = c.vessel ? ToApi(c.vessel->Rotation()) : MATRIX3{1, 0, 0, 0, 1, 0, 0, 0, 1};
}

void VESSEL::GetAngularVel(VECTOR3& avel) const {
  Call c = Begin(hVessel_, "GetAngularVel");
  avel = c.vessel ? ToApi(c.vessel->AngularVel()) : VECTOR3{0, 0, 0};
}

UINT VESSEL::DockCount() const {
  Call c = Begin(hVessel_, "DockCount");
  return c.vessel ? UINT(c.vessel->DockCount()) : 0;
}

DOCKHANDLE VESSEL::GetDockHandle(UINT n) const {
  Call c = Begin(hVessel_, "GetDockHandle");
  return c.vessel ? c.vessel->DockAt(n) : nullptr;
}

// A nullptr result comes from a missing vessel, an empty handle, a foreign port or a port for
// which DockStatus gives no vessel. Only the last leaves no log line.
OBJHANDLE VESSEL::GetDockStatus(DOCKHANDLE hDock) const {
  Call c = Begin(hVessel_, "GetDockStatus");
  if (c.vessel == nullptr) return nullptr;
  auto* port = static_cast<const DockPort*>(hDock);
  if (hDock == nullptr) {
    ReportEmptyHandle("GetDockStatus", "dock");
    return nullptr;
  }
  // Ownership is tested on the pointer first; *port is formed only once the vessel has accepted
  // it.
  if (!c.vessel->Owns(port)) {
    ReportBadCall("GetDockStatus", "not a port of this vessel");
    return nullptr;
  }
  Vessel* other = c.vessel->DockStatus(*port);
  return other ? static_cast<Object*>(other) : nullptr;
}

DWORD VESSEL::AttachmentCount(bool toparent) const {
  Call c = Begin(hVessel_, "AttachmentCount");
  return c.vessel ? DWORD(c.vessel->AttachmentCount(toparent)) : 0;
}

ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, DWORD i) const {
  Call c = Begin(hVessel_, "GetAttachmentHandle");
  return c.vessel ? c.vessel->AttachmentAt(toparent, i) : nullptr;
}

// Follows the same order as GetDockStatus: vessel, empty handle, ownership, and only then the use
// of the point.
OBJHANDLE VESSEL::GetAttachmentStatus(ATTACHMENTHANDLE hAttachment) const {
  Call c = Begin(hVessel_, "GetAttachmentStatus");
  if (c.vessel == nullptr) return nullptr;
  auto* point = static_cast<const Attachment*>(hAttachment);
  if (hAttachment == nullptr) {
    ReportEmptyHandle("GetAttachmentStatus", "attachment");
    return nullptr;
  }
  if (!c.vessel->Owns(point)) {
    ReportBadCall("GetAttachmentStatus", "not a point of this vessel");
    return nullptr;
  }
  Vessel* other = c.vessel->AttachmentStatus(*point);
  return other ? static_cast<Object*>(other) : nullptr;
}

DWORD VESSEL::GetThrusterCount() const {
  Call c = Begin(hVessel_, "GetThrusterCount");
  return c.vessel ? DWORD(c.vessel->ThrusterCount()) : 0;
}

DWORD VESSEL::GetGroupThrusterCount(THGROUP_TYPE thgt) const {
  Call c = Begin(hVessel_, "GetGroupThrusterCount");
  // The vessel is tested first, so ValidGroup does not add a second log line to a call that has
  // already been refused.
  if (c.vessel == nullptr || !ValidGroup(thgt, "GetGroupThrusterCount")) return 0;
  return DWORD(c.vessel->Group(thgt).size());
}

THRUSTER_HANDLE VESSEL::GetGroupThruster(THGROUP_TYPE thgt, DWORD n) const {
  Call c = Begin(hVessel_, "GetGroupThruster");
  if (c.vessel == nullptr || !ValidGroup(thgt, "GetGroupThruster")) return nullptr;
  const auto& group = c.vessel->Group(thgt);
  // n is unsigned, so only the upper bound needs a test. A group of two accepts 0 and 1 and logs
  // 2; an empty group refuses every n.
  if (n >= group.size()) {
    ReportBadCall("GetGroupThruster",
                  "no thruster " + std::to_string(n) + " in group " + std::to_string(int(thgt)));
    return nullptr;
  }
  return group[n];
}

double VESSEL::GetThrusterMax0(THRUSTER_HANDLE th) const {
  Call c = Begin(hVessel_, "GetThrusterMax0");
  const Thruster* t = ThrusterOf(c, th, "GetThrusterMax0");
  return t ? t->def.maxThrust : 0.0;
}

double VESSEL::GetThrusterIsp0(THRUSTER_HANDLE th) const {
  Call c = Begin(hVessel_, "GetThrusterIsp0");
  const Thruster* t = ThrusterOf(c, th, "GetThrusterIsp0");
  return t ? t->def.isp : 0.0;
}

double VESSEL::GetThrusterLevel(THRUSTER_HANDLE th) const {
  Call c = Begin(hVessel_, "GetThrusterLevel");
  const Thruster* t = ThrusterOf(c, th, "GetThrusterLevel");
  return t ? t->level : 0.0;
}

// The autopilot's most frequent call: its call record and its command
// record are kept under one lock.
void VESSEL::SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const {
  constexpr const char* kFunction = "SetThrusterGroupLevel";
  HostState* h = CurrentHost();
  // This method bypasses Begin and RecordCall, so it has to pass the injection point itself.
  if (h != nullptr) InjectedThrowPoint(kFunction);
  // The vessel, group and level checks all run before recordMutex is taken. Their reports lock the
  // same mutex to store a RefusedCall, and it is not recursive, so reporting under the lock would
  // deadlock.
  Vessel* v = ResolveVessel(h, hVessel_, kFunction);
  bool valid = v != nullptr && ValidGroup(thgt, kFunction);
  // Refuses NaN and both infinities. A finite level is not limited here: 1.5 is recorded as 1.5
  // and handed on as 1.5.
  if (valid && !std::isfinite(level)) {
    ReportBadCall(kFunction, "level is not a number");
    valid = false;
  }
  if (h != nullptr && h->recording.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(h->recordMutex);
    // The host call is kept even when it was refused, the command only when it is valid. With
    // recording on, a NaN level for a live vessel and a known group thus leaves one HostCall, one
    // RefusedCall and no ThrusterCommand.
    h->hostCalls.push_back({hVessel_, kFunction});
    if (valid) h->thrusterCommands.push_back({h->stepIndex, hVessel_, int(thgt), level});
  }
  // Runs after the lock is released and whether or not recording is on.
  if (valid) v->SetGroupLevel(thgt, level);
}

// A refused call also gives 0.0, so only the log tells it from a group whose level is zero.
double VESSEL::GetThrusterGroupLevel(THGROUP_TYPE thgt) const {
  Call c = Begin(hVessel_, "GetThrusterGroupLevel");
  if (c.vessel == nullptr || !ValidGroup(thgt, "GetThrusterGroupLevel")) return 0.0;
  return c.vessel->GroupLevel(thgt);
}
