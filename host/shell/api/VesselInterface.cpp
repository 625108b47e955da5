// VESSEL: the interface object of one vessel. Every method checks that its
// vessel still exists; a deleted one gives empty results and a log line.
#include <cmath>

#include "host/api/Vessel.h"
#include "host/shell/api/HostState.h"

using namespace simhost;

// The host's declarations return some handles as `const OBJHANDLE`.
#pragma GCC diagnostic ignored "-Wignored-qualifiers"

namespace {

// The call's host and vessel (nullptr with a log line when it is gone).
struct Call {
  // Methods read host->world only once vessel is known to be non-null, so this pair relies on
  // ResolveVessel giving no vessel when there is no host.
  HostState* host;
  simhost::Vessel* vessel;
};

// The call goes to RecordCall before the handle is resolved, so calls on a deleted vessel are
// passed on too. ResolveVessel gets the host even when it is null. Callers then test only the
// vessel member and return their empty value, without a second report.
Call Begin(OBJHANDLE handle, const char* function) {
  HostState* h = CurrentHost();
  if (h != nullptr) RecordCall(*h, handle, function);
  return {h, ResolveVessel(h, handle, function)};
}

// The enum value comes from module code as a plain integer, so it is range-checked before it
// selects a group. 0 and kThrusterGroupCount - 1 pass; -1 and kThrusterGroupCount are reported and
// refused.
bool ValidGroup(int group, const char* function) {
  if (group >= 0 && group < kThrusterGroupCount) return true;
  ReportBadCall(function, "unknown thruster group " + std::to_string(group));
  return false;
}

// Turns a module's handle back into a thruster, or gives null. The vessel is tested first because
// Begin has already dealt with a missing one, then the null handle, then ownership. The cast
// itself proves nothing: callers may read def or level only because Owns has accepted the pointer,
// which also keeps one vessel's thruster from being read through another.
const Thruster* ThrusterOf(const Call& c, THRUSTER_HANDLE th, const char* function) {
  if (c.vessel == nullptr) return nullptr;
  auto* t = static_cast<const Thruster*>(th);
  if (th == nullptr) {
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

// This host keeps the vessel's handle (its world object) in the field that
// names the host's own vessel record.
VESSEL::VESSEL(const OBJHANDLE hVessel, int fmodel)
    : vessel(static_cast<::Vessel*>(hVessel)), flightmodel(short(fmodel)), version(0) {}

// The stored handle is returned without being resolved, so the result stays the same after the
// vessel is gone, and it is returned even when there is no host to record the call.
const OBJHANDLE VESSEL::GetHandle() const {
  if (HostState* h = CurrentHost()) RecordCall(*h, vessel, "GetHandle");
  return vessel;
}

// The name stays the vessel's own text; the host's declaration makes it a
// char* that the module only reads. A vessel that is gone gives "".
namespace {
// Needs the address of a string that outlives the call: the returned pointer leads into that
// string and dangles once it is changed or destroyed. The fallback is a static array rather than a
// literal because the return type is a writable char*.
char* NameText(const std::string* name) {
  static char empty[] = "";
  return name ? const_cast<char*>(name->c_str()) : empty;
}
}  // namespace

char* VESSEL::GetName() const {
  Call c = Begin(vessel, "GetName");
  return NameText(c.vessel ? &c.vessel->Name() : nullptr);
}

char* VESSEL::GetClassName() const {
  Call c = Begin(vessel, "GetClassName");
  return NameText(c.vessel ? &c.vessel->ClassName() : nullptr);
}

double VESSEL::GetMass() const {
  Call c = Begin(vessel, "GetMass");
  return c.vessel ? c.vessel->Mass() : 0.0;
}

double VESSEL::GetEmptyMass() const {
  Call c = Begin(vessel, "GetEmptyMass");
  return c.vessel ? c.vessel->EmptyMass() : 0.0;
}

// An empty tank and a vessel that is gone both read 0.0; a caller can't tell them apart by the
// result.
double VESSEL::GetFuelMass() const {
  Call c = Begin(vessel, "GetFuelMass");
  return c.vessel ? c.vessel->Propellant() : 0.0;
}

double VESSEL::GetMaxFuelMass() const {
  Call c = Begin(vessel, "GetMaxFuelMass");
  return c.vessel ? c.vessel->MaxPropellant() : 0.0;
}

const OBJHANDLE VESSEL::GetGravityRef() const {
  Call c = Begin(vessel, "GetGravityRef");
  if (c.vessel == nullptr) return nullptr;
  const Body* ref = c.host->world.GravityRef(*c.vessel);
  // The pointer is converted to Object* before it becomes an untyped handle, because handles are
  // resolved back as Object*; a base class may sit at another address than the derived object. The
  // const_cast is there because the handle type carries no const.
  return ref ? const_cast<Object*>(static_cast<const Object*>(ref)) : nullptr;
}

void VESSEL::GetGlobalPos(VECTOR3& pos) const {
  Call c = Begin(vessel, "GetGlobalPos");
  pos = c.vessel ? ToApi(c.vessel->GlobalPos()) : VECTOR3{0, 0, 0};
}

void VESSEL::GetGlobalVel(VECTOR3& vel) const {
  Call c = Begin(vessel, "GetGlobalVel");
  vel = c.vessel ? ToApi(c.vessel->GlobalVel()) : VECTOR3{0, 0, 0};
}

void VESSEL::GetRelativePos(OBJHANDLE hRef, VECTOR3& pos) const {
  Call c = Begin(vessel, "GetRelativePos");
  // The result is cleared first, so that both a missing vessel and a reference that does not
  // resolve leave a defined vector instead of the caller's old contents.
  pos = {0, 0, 0};
  if (c.vessel == nullptr) return;
  if (Object* ref = ResolveObject(c.host, hRef, "GetRelativePos")) {
    pos = ToApi(c.host->world.RelativePos(*c.vessel, *ref));
  }
}

void VESSEL::GetRelativeVel(OBJHANDLE hRef, VECTOR3& vel) const {
  Call c = Begin(vessel, "GetRelativeVel");
  vel = {0, 0, 0};
  if (c.vessel == nullptr) return;
  if (Object* ref = ResolveObject(c.host, hRef, "GetRelativeVel")) {
    vel = ToApi(c.host->world.RelativeVel(*c.vessel, *ref));
  }
}

void VESSEL::GetRotationMatrix(MATRIX3& R) const {
  Call c = Begin(vessel, "GetRotationMatrix");
  // The fallback is the identity rather than zeros, so a module that multiplies by it gets its
  // vectors back unchanged.
  R = c.vessel ? ToApi(c.vessel->Rotation()) : MATRIX3{1, 0, 0, 0, 1, 0, 0, 0, 1};
}

void VESSEL::GetAngularVel(VECTOR3& avel) const {
  Call c = Begin(vessel, "GetAngularVel");
  avel = c.vessel ? ToApi(c.vessel->AngularVel()) : VECTOR3{0, 0, 0};
}

UINT VESSEL::DockCount() const {
  Call c = Begin(vessel, "DockCount");
  return c.vessel ? UINT(c.vessel->DockCount()) : 0;
}

DOCKHANDLE VESSEL::GetDockHandle(UINT n) const {
  Call c = Begin(vessel, "GetDockHandle");
  return c.vessel ? c.vessel->DockAt(n) : nullptr;
}

// Null has several causes: the vessel is gone, the handle is empty, the port belongs to another
// vessel, or DockStatus finds no other vessel. The last is an ordinary answer and is not reported
// here.
OBJHANDLE VESSEL::GetDockStatus(DOCKHANDLE hDock) const {
  Call c = Begin(vessel, "GetDockStatus");
  if (c.vessel == nullptr) return nullptr;
  auto* port = static_cast<const DockPort*>(hDock);
  if (hDock == nullptr) {
    ReportEmptyHandle("GetDockStatus", "dock");
    return nullptr;
  }
  if (!c.vessel->Owns(port)) {
    ReportBadCall("GetDockStatus", "not a port of this vessel");
    return nullptr;
  }
  simhost::Vessel* other = c.vessel->DockStatus(*port);
  // Converted to Object* first, for the same reason as in GetGravityRef: the result is an object
  // handle that other calls resolve.
  return other ? static_cast<Object*>(other) : nullptr;
}

DWORD VESSEL::AttachmentCount(bool toparent) const {
  Call c = Begin(vessel, "AttachmentCount");
  return c.vessel ? DWORD(c.vessel->AttachmentCount(toparent)) : 0;
}

ATTACHMENTHANDLE VESSEL::GetAttachmentHandle(bool toparent, DWORD i) const {
  Call c = Begin(vessel, "GetAttachmentHandle");
  return c.vessel ? c.vessel->AttachmentAt(toparent, i) : nullptr;
}

// Checks in the same order as GetDockStatus: vessel, empty handle, ownership, and only then the
// lookup.
OBJHANDLE VESSEL::GetAttachmentStatus(ATTACHMENTHANDLE hAttachment) const {
  Call c = Begin(vessel, "GetAttachmentStatus");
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
  simhost::Vessel* other = c.vessel->AttachmentStatus(*point);
  return other ? static_cast<Object*>(other) : nullptr;
}

DWORD VESSEL::GetThrusterCount() const {
  Call c = Begin(vessel, "GetThrusterCount");
  return c.vessel ? DWORD(c.vessel->ThrusterCount()) : 0;
}

DWORD VESSEL::GetGroupThrusterCount(THGROUP_TYPE thgt) const {
  Call c = Begin(vessel, "GetGroupThrusterCount");
  // The vessel test comes first and short-circuits, so a missing vessel does not also produce a
  // report about the group.
  if (c.vessel == nullptr || !ValidGroup(thgt, "GetGroupThrusterCount")) return 0;
  return DWORD(c.vessel->Group(thgt).size());
}

THRUSTER_HANDLE VESSEL::GetGroupThruster(THGROUP_TYPE thgt, DWORD idx) const {
  Call c = Begin(vessel, "GetGroupThruster");
  if (c.vessel == nullptr || !ValidGroup(thgt, "GetGroupThruster")) return nullptr;
  const auto& group = c.vessel->Group(thgt);
  // idx is unsigned, so the upper bound is enough. With two thrusters in the group, 0 and 1 pass
  // and 2 is reported; an empty group refuses 0 as well.
  if (idx >= group.size()) {
    ReportBadCall("GetGroupThruster",
                  "no thruster " + std::to_string(idx) + " in group " + std::to_string(int(thgt)));
    return nullptr;
  }
  // The handle is the thruster's own pointer, which ThrusterOf later casts back and checks for
  // ownership.
  return group[idx];
}

double VESSEL::GetThrusterMax0(THRUSTER_HANDLE th) const {
  Call c = Begin(vessel, "GetThrusterMax0");
  const Thruster* t = ThrusterOf(c, th, "GetThrusterMax0");
  return t ? t->def.maxThrust : 0.0;
}

double VESSEL::GetThrusterIsp0(THRUSTER_HANDLE th) const {
  Call c = Begin(vessel, "GetThrusterIsp0");
  const Thruster* t = ThrusterOf(c, th, "GetThrusterIsp0");
  return t ? t->def.isp : 0.0;
}

double VESSEL::GetThrusterLevel(THRUSTER_HANDLE th) const {
  Call c = Begin(vessel, "GetThrusterLevel");
  const Thruster* t = ThrusterOf(c, th, "GetThrusterLevel");
  return t ? t->level : 0.0;
}

// The autopilot's most frequent call: its call record and its command
// record are kept under one lock.
void VESSEL::SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const {
  constexpr const char* kFunction = "SetThrusterGroupLevel";
  HostState* h = CurrentHost();
  // This method does not go through Begin, so it calls the throw point itself. It stands before
  // the records and the level are touched, so an injected throw leaves both as they were.
  if (h != nullptr) InjectedThrowPoint(kFunction);
  simhost::Vessel* v = ResolveVessel(h, vessel, kFunction);
  bool valid = v != nullptr && ValidGroup(thgt, kFunction);
  // NaN and infinities are stopped here, before they can be recorded as a command or reach the
  // vessel. A finite level is not clamped: 1.5 is recorded and passed on as 1.5.
  if (valid && !std::isfinite(level)) {
    ReportBadCall(kFunction, "level is not a number");
    valid = false;
  }
  // The relaxed load only decides whether to record; the mutex protects the two lists. A refused
  // call is still added to hostCalls but adds no command, so an unknown group gives one call entry
  // and no thruster command. The lock is released before the level is set.
  if (h != nullptr && h->recording.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(h->recordMutex);
    h->hostCalls.push_back({vessel, kFunction});
    if (valid) h->thrusterCommands.push_back({h->stepIndex, vessel, int(thgt), level});
  }
  // Outside the recording branch, so the level is applied whether or not recording is on.
  if (valid) v->SetGroupLevel(thgt, level);
}

double VESSEL::GetThrusterGroupLevel(THGROUP_TYPE thgt) const {
  Call c = Begin(vessel, "GetThrusterGroupLevel");
  if (c.vessel == nullptr || !ValidGroup(thgt, "GetThrusterGroupLevel")) return 0.0;
  return c.vessel->GroupLevel(thgt);
}

// Thruster groups made by a vessel's own code have handles; this host's
// vessels have only the numbered groups, so a group handle names nothing.
namespace {
// Begin is called for its record and its check of the vessel; its result is not needed, since the
// answer is the same for a living vessel.
void NoGroupHandles(OBJHANDLE vessel, const char* function) {
  Begin(vessel, function);
  ReportBadCall(function, "this host has no thruster group handles");
}
}  // namespace

DWORD VESSEL::GetGroupThrusterCount(THGROUP_HANDLE) const {
  NoGroupHandles(vessel, "GetGroupThrusterCount");
  return 0;
}

THRUSTER_HANDLE VESSEL::GetGroupThruster(THGROUP_HANDLE, DWORD) const {
  NoGroupHandles(vessel, "GetGroupThruster");
  return nullptr;
}

// No level changes and no thruster command is recorded; the call leaves only its call record and
// the report.
void VESSEL::SetThrusterGroupLevel(THGROUP_HANDLE, double) const {
  NoGroupHandles(vessel, "SetThrusterGroupLevel");
}

double VESSEL::GetThrusterGroupLevel(THGROUP_HANDLE) const {
  NoGroupHandles(vessel, "GetThrusterGroupLevel");
  return 0.0;
}
