// Celestial bodies and vessels as the modules see them: empty or unknown
// handles give empty results and one log line.
#include <cstring>

#include "host/api/HostApi.h"
#include "host/shell/api/HostState.h"

using namespace simhost;

namespace {

// The vessel among the handles, for the call record.
const void* VesselAmong(HostState& h, const void* a, const void* b = nullptr) {
  // The first handle wins when both name vessels, so a relative query is credited to its object
  // and not to its reference. A body measured against a vessel is credited to that vessel, and a
  // call with two bodies to none.
  if (a != nullptr && h.world.LookupVessel(a) != nullptr) return a;
  if (b != nullptr && h.world.LookupVessel(b) != nullptr) return b;
  return nullptr;
}

// Each API function calls this first, so the call is recorded before its arguments are checked,
// and an armed throw fires before any result is written.
HostState* Host(const char* function, const void* a = nullptr, const void* b = nullptr) {
  HostState* h = CurrentHost();
  if (h == nullptr) {
    ReportBadCall(function, "no simulation");
    return nullptr;
  }
  // The vessel is looked up only for a record that is kept.
  const bool recording = h->recording.load(std::memory_order_relaxed);
  // Called with recording off as well, because RecordCall also holds the injection point.
  RecordCall(*h, recording ? VesselAmong(*h, a, b) : nullptr, function);
  return h;
}

// Returns false for a null result pointer, and callers must then leave before they write through
// it.
template <typename T>
bool Output(T* out, const char* function) {
  if (out == nullptr) ReportBadCall(function, "empty result pointer");
  return out != nullptr;
}

// Taking an Object* makes a Body* or Vessel* convert to its base before it becomes an untyped
// handle, so one object has the same handle everywhere.
OBJHANDLE HandleOf(Object* o) { return o; }

// The object at an index of a list of `count`, or nullptr with a log line.
template <typename At>
OBJHANDLE ByIndex(const char* function, const char* kind, int index, size_t count, At at) {
  // The sign is tested before the cast, since -1 as size_t would be a huge number. With a count of
  // 3, indices 0 to 2 pass, while -1 and 3 are logged.
  if (index < 0 || size_t(index) >= count) {
    ReportBadCall(function, std::string("no ") + kind + " at index " + std::to_string(index));
    return nullptr;
  }
  return HandleOf(at(size_t(index)));
}

// The object of a name (nullptr for an unknown one); an empty name pointer is logged.
template <typename Find>
OBJHANDLE ByName(const char* function, const char* name, Find find) {
  if (name == nullptr) {
    ReportBadCall(function, "empty name pointer");
    return nullptr;
  }
  // Body and vessel lookups both convert to Object* here, so one template serves both. A name that
  // is not found is an ordinary answer and leaves no log line.
  Object* o = find(name);
  return o ? HandleOf(o) : nullptr;
}

}  // namespace

DWORD oapiGetGbodyCount() {
  HostState* h = Host("oapiGetGbodyCount");
  return h ? DWORD(h->world.BodyCount()) : 0;
}

OBJHANDLE oapiGetGbodyByIndex(int index) {
  HostState* h = Host("oapiGetGbodyByIndex");
  if (h == nullptr) return nullptr;
  return ByIndex("oapiGetGbodyByIndex", "body", index, h->world.BodyCount(),
                 [h](size_t i) { return h->world.BodyAt(i); });
}

OBJHANDLE oapiGetGbodyByName(char* name) {
  HostState* h = Host("oapiGetGbodyByName");
  if (h == nullptr) return nullptr;
  return ByName("oapiGetGbodyByName", name, [h](const char* n) { return h->world.FindBody(n); });
}

void oapiGetObjectName(OBJHANDLE hObj, char* buf, int n) {
  HostState* h = Host("oapiGetObjectName", hObj);
  // This test also protects the length below: with n = 0, size_t(n) - 1 would wrap to the largest
  // value.
  if (buf == nullptr || n <= 0) {
    ReportBadCall("oapiGetObjectName", "no buffer");
    return;
  }
  // Terminated before the lookup, so a bad handle leaves an empty string and not the caller's old
  // bytes.
  buf[0] = '\0';
  Object* o = ResolveObject(h, hObj, "oapiGetObjectName");
  if (o == nullptr) return;
  const std::string& name = o->Name();
  // n includes the terminator. "Jupiter" with n = 4 copies "Jup" and puts the terminator in
  // buf[3]; n = 1 gives an empty string.
  const size_t len = std::min(name.size(), size_t(n) - 1);
  std::memcpy(buf, name.data(), len);
  buf[len] = '\0';
}

double oapiGetMass(OBJHANDLE hObj) {
  HostState* h = Host("oapiGetMass", hObj);
  Object* o = ResolveObject(h, hObj, "oapiGetMass");
  return o ? o->Mass() : 0.0;
}

double oapiGetSize(OBJHANDLE hObj) {
  HostState* h = Host("oapiGetSize", hObj);
  Object* o = ResolveObject(h, hObj, "oapiGetSize");
  return o ? o->Radius() : 0.0;
}

void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos) {
  HostState* h = Host("oapiGetGlobalPos", hObj);
  if (!Output(pos, "oapiGetGlobalPos")) return;
  *pos = {0, 0, 0};
  if (Object* o = ResolveObject(h, hObj, "oapiGetGlobalPos")) *pos = ToApi(o->GlobalPos());
}

void oapiGetBarycentre(OBJHANDLE hObj, VECTOR3* bary) {
  HostState* h = Host("oapiGetBarycentre", hObj);
  if (!Output(bary, "oapiGetBarycentre")) return;
  *bary = {0, 0, 0};
  // Any object is accepted at first; the body lookup that follows decides between the barycentre
  // and the object's own position.
  Object* o = ResolveObject(h, hObj, "oapiGetBarycentre");
  if (o == nullptr) return;
  // A vessel has no satellites: its barycentre is itself.
  Body* b = h->world.LookupBody(hObj);
  *bary = ToApi(b ? h->world.Barycentre(*b) : o->GlobalPos());
}

void oapiGetRelativePos(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* pos) {
  HostState* h = Host("oapiGetRelativePos", hObj, hRef);
  if (!Output(pos, "oapiGetRelativePos")) return;
  *pos = {0, 0, 0};
  Object* o = ResolveObject(h, hObj, "oapiGetRelativePos");
  // The reference is resolved only when the object was found, so two bad handles do not both get
  // reported as unresolved. The result stays zero unless both are live.
  Object* r = o ? ResolveObject(h, hRef, "oapiGetRelativePos") : nullptr;
  if (o != nullptr && r != nullptr) *pos = ToApi(h->world.RelativePos(*o, *r));
}

void oapiGetRelativeVel(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* vel) {
  HostState* h = Host("oapiGetRelativeVel", hObj, hRef);
  if (!Output(vel, "oapiGetRelativeVel")) return;
  *vel = {0, 0, 0};
  Object* o = ResolveObject(h, hObj, "oapiGetRelativeVel");
  Object* r = o ? ResolveObject(h, hRef, "oapiGetRelativeVel") : nullptr;
  if (o != nullptr && r != nullptr) *vel = ToApi(h->world.RelativeVel(*o, *r));
}

DWORD oapiGetVesselCount() {
  HostState* h = Host("oapiGetVesselCount");
  return h ? DWORD(h->world.VesselCount()) : 0;
}

OBJHANDLE oapiGetVesselByIndex(int index) {
  HostState* h = Host("oapiGetVesselByIndex");
  if (h == nullptr) return nullptr;
  return ByIndex("oapiGetVesselByIndex", "vessel", index, h->world.VesselCount(),
                 [h](size_t i) { return h->world.VesselAt(i); });
}

OBJHANDLE oapiGetVesselByName(char* name) {
  HostState* h = Host("oapiGetVesselByName");
  if (h == nullptr) return nullptr;
  return ByName("oapiGetVesselByName", name, [h](const char* n) { return h->world.FindVessel(n); });
}

// The host owns the returned object, so a module must not delete it. Repeated calls for a live
// vessel give the same pointer.
VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel) {
  HostState* h = Host("oapiGetVesselInterface", hVessel);
  simhost::Vessel* v = ResolveVessel(h, hVessel, "oapiGetVesselInterface");
  return v ? InterfaceOf(*h, v) : nullptr;
}

OBJHANDLE oapiGetFocusObject() {
  HostState* h = Host("oapiGetFocusObject");
  // No focus is a normal state, for example after the last vessel was deleted, and gives nullptr
  // without a log line.
  return h && h->focus ? HandleOf(h->focus) : nullptr;
}

VESSEL* oapiGetFocusInterface() {
  HostState* h = Host("oapiGetFocusInterface");
  return h && h->focus ? InterfaceOf(*h, h->focus) : nullptr;
}
