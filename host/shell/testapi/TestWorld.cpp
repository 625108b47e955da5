/*
 * Builds and changes a simulated world from plain spec structs, and reads back what modules did to
 * it. The methods reach the shared HostState through State(), resolve handles or names to live
 * objects, convert API vectors and pass the work on to the world or to the display, log and
 * throw-injection functions. Where the world refuses a body, a vessel or a joint, its reason goes
 * to the log and the caller gets a null handle or no change. A body must exist before another can
 * orbit it or a vessel can be placed relative to it.
 */
#include "host/shell/testapi/TestWorld.h"

#include <cmath>
#include <exception>
#include <mutex>

#include "host/shell/api/HostState.h"
#include "host/shell/api/Log.h"
#include "host/shell/api/MfdDisplays.h"
#include "host/shell/api/ScenarioHandles.h"
#include "host/shell/testapi/ThrowInjection.h"

namespace simhost {
namespace {

Vec3 V(const VECTOR3& v) { return FromApi(v); }

PortDef Port(const PortSpec& p) { return PortDef{V(p.pos), V(p.dir), V(p.rot)}; }

// Keeps the order of the specs, because Dock and Attach address ports by index.
std::vector<PortDef> Ports(const std::vector<PortSpec>& specs) {
  std::vector<PortDef> ports;
  for (const auto& p : specs) ports.push_back(Port(p));
  return ports;
}

void Complain(const std::string& what) { WriteLogLine("simhost: " + what); }

}  // namespace

// First, so that no module callback of the world's end meets an armed throw.
TestWorld::~TestWorld() { ClearThrowInjection(); }

OBJHANDLE TestWorld::AddBody(const BodySpec& given) {
  World& w = State().world;
  BodyDef def;
  def.name = given.name;
  def.mass = given.mass;
  def.radius = given.radius;
  def.pos = V(given.pos);
  def.vel = V(given.vel);
  if (!given.parent.empty()) {
    def.parent = w.FindBody(given.parent);
    if (def.parent == nullptr) {
      Complain("body " + given.name + ": unknown parent " + given.parent);
      return nullptr;
    }
    const OrbitSpec& o = given.orbit;
    // Filled only with a parent. The elements are passed by position, so their order must follow
    // the fields of KeplerElements.
    def.orbit = KeplerElements{o.a, o.e, o.i, o.lan, o.argPeri, o.meanAnomaly, o.epochMjd};
  }
  Refusal why;
  // Qualified because inside this class plain Body names the member function.
  simhost::Body* b = w.AddBody(def, &why);
  if (b == nullptr) Complain("body " + given.name + " not added: " + why);
  // The handle is formed from the Object base pointer, in the same way for bodies and vessels.
  return b ? static_cast<Object*>(b) : nullptr;
}

// Works in a fixed order: class data, then the overrides, creation, placement, focus and
// announcement. An unknown class or a refused creation ends it early with a null handle; an
// unknown reference body does not.
OBJHANDLE TestWorld::AddVessel(const VesselSpec& given) {
  HostState& h = State();
  VesselClass cls;
  if (!given.className.empty()) {
    auto loaded = h.world.LoadClass(given.className);
    if (!loaded) {
      Complain("vessel " + given.name + ": unknown class " + given.className);
      return nullptr;
    }
    // The overrides below change this local value, not what LoadClass returned.
    cls = *loaded;
  }
  if (given.emptyMass) cls.emptyMass = *given.emptyMass;
  if (given.maxPropellant) cls.maxPropellant = *given.maxPropellant;
  if (given.propellant) {
    cls.propellant = *given.propellant;
    // Raises a capacity that is too small for the fuel asked for, unless the caller set one. With
    // 500 kg given, a class capacity of 0 becomes 500, while one of 1000 stays.
    if (!given.maxPropellant && cls.maxPropellant < *given.propellant)
      cls.maxPropellant = *given.propellant;
  }
  if (given.pmi) cls.pmi = V(*given.pmi);
  if (given.thrusters) {
    // A given list replaces the whole list of the class, so an empty one leaves no thrusters; an
    // unset one keeps those of the class.
    cls.thrusters.clear();
    for (const auto& t : *given.thrusters) {
      cls.thrusters.push_back(ThrusterDef{V(t.pos), V(t.dir), t.maxThrust, t.isp, t.groups});
    }
  }
  if (given.docks) cls.docks = Ports(*given.docks);
  if (given.childAttachments) cls.childAttachments = Ports(*given.childAttachments);
  if (given.parentAttachments) cls.parentAttachments = Ports(*given.parentAttachments);

  Refusal why;
  Vessel* v = h.world.CreateVessel(given.name, cls, &why);
  if (v == nullptr) {
    Complain("vessel " + given.name + " not added: " + why);
    return nullptr;
  }
  const Object* ref = nullptr;
  if (!given.refBody.empty()) {
    ref = h.world.FindBody(given.refBody);
    if (ref == nullptr)
      Complain("vessel " + given.name + ": unknown body " + given.refBody +
               "; state taken as global");
  }
  // Placed before the focus change and the announcement, so that whoever these reach finds the
  // vessel with its state and attitude set.
  h.world.SetState(*v, ref, V(given.relPos), V(given.relVel));
  h.world.SetAttitude(*v, FromApi(given.rotation), V(given.angularVel));
  // Only a world without a focus takes the new vessel as its focus; later vessels leave the focus
  // alone.
  if (h.focus == nullptr) SetFocusVessel(h, v);
  AnnounceNewVessel(h, v);
  return static_cast<Object*>(v);
}

namespace {

// Resolves a handle for the methods below and logs a failure under the caller's name, so a caller
// that gets null can simply return.
Vessel* Live(HostState& h, OBJHANDLE handle, const char* what) {
  Vessel* v = handle ? h.world.LookupVessel(handle) : nullptr;
  if (v == nullptr) Complain(std::string(what) + ": no such vessel");
  return v;
}

}  // namespace

void TestWorld::Dock(OBJHANDLE a, int portA, OBJHANDLE b, int portB) {
  HostState& h = State();
  Vessel* va = Live(h, a, "Dock");
  // Both handles are resolved before either is tested, so two bad ones give two log lines.
  Vessel* vb = Live(h, b, "Dock");
  // Negative numbers must stop here: converted to size_t, -1 would become the largest index.
  if (va == nullptr || vb == nullptr || portA < 0 || portB < 0) return;
  Refusal why;
  if (!h.world.Dock(*va, size_t(portA), *vb, size_t(portB), &why)) Complain("Dock refused: " + why);
}

void TestWorld::Attach(OBJHANDLE parent, int parentPoint, OBJHANDLE child, int childPoint) {
  HostState& h = State();
  Vessel* p = Live(h, parent, "Attach");
  Vessel* c = Live(h, child, "Attach");
  if (p == nullptr || c == nullptr || parentPoint < 0 || childPoint < 0) return;
  Refusal why;
  if (!h.world.Attach(*p, size_t(parentPoint), *c, size_t(childPoint), &why)) {
    Complain("Attach refused: " + why);
  }
}

void TestWorld::SetFocus(OBJHANDLE vessel) {
  if (Vessel* v = Live(State(), vessel, "SetFocus")) SetFocusVessel(State(), v);
}

void TestWorld::SetMjd(double mjd) {
  // NaN or an infinity would spoil the clock, so either leaves the date as it is.
  if (std::isfinite(mjd)) State().world.SetMjd(mjd);
}

void TestWorld::SetTimeAcceleration(double factor) {
  HostState& h = State();
  // Reads the old flag and clears it in one atomic step, so that SetTimeAcc runs with recording
  // off.
  const bool was = h.recording.exchange(false);
  SetTimeAcc(h, factor);
  // Restores the earlier value instead of setting true, so recording that was already off stays
  // off.
  h.recording = was;
}

void TestWorld::SetVesselState(OBJHANDLE vessel, const VECTOR3& relPos, const VECTOR3& relVel,
                               const std::string& refBody) {
  HostState& h = State();
  Vessel* v = Live(h, vessel, "SetVesselState");
  if (v == nullptr) return;
  const Object* ref = refBody.empty() ? nullptr : h.world.FindBody(refBody);
  // Stricter than AddVessel: an unknown body leaves the vessel's state unchanged instead of taking
  // the numbers as global.
  if (!refBody.empty() && ref == nullptr) {
    Complain("SetVesselState: unknown body " + refBody);
    return;
  }
  h.world.SetState(*v, ref, V(relPos), V(relVel));
}

void TestWorld::SetRotation(OBJHANDLE vessel, const MATRIX3& rotation, const VECTOR3& angularVel) {
  HostState& h = State();
  if (Vessel* v = Live(h, vessel, "SetRotation"))
    h.world.SetAttitude(*v, FromApi(rotation), V(angularVel));
}

void TestWorld::SetPropellant(OBJHANDLE vessel, double kg) {
  HostState& h = State();
  if (Vessel* v = Live(h, vessel, "SetPropellant")) h.world.SetPropellant(*v, kg);
}

void TestWorld::DeleteVessel(OBJHANDLE vessel) {
  if (Vessel* v = Live(State(), vessel, "DeleteVessel")) DeleteHostVessel(State(), v);
}

VESSEL* TestWorld::Interface(OBJHANDLE vessel) const {
  // Looked up directly and not through Live, so asking about a vessel that is gone gives null
  // without a log line.
  Vessel* v = vessel ? State().world.LookupVessel(vessel) : nullptr;
  return v ? InterfaceOf(State(), v) : nullptr;
}

OBJHANDLE TestWorld::Body(const std::string& name) const {
  simhost::Body* b = State().world.FindBody(name);
  return b ? static_cast<Object*>(b) : nullptr;
}

OBJHANDLE TestWorld::VesselHandle(const std::string& name) const {
  Vessel* v = State().world.FindVessel(name);
  return v ? static_cast<Object*>(v) : nullptr;
}

OBJHANDLE TestWorld::Focus() const {
  return State().focus ? static_cast<Object*>(State().focus) : nullptr;
}

double TestWorld::GroupLevel(OBJHANDLE vessel, int group) const {
  Vessel* v = vessel ? State().world.LookupVessel(vessel) : nullptr;
  // A dead handle or a group outside 0..kThrusterGroupCount - 1 reads as 0.0, which a caller
  // cannot tell from an idle group.
  return v && group >= 0 && group < kThrusterGroupCount ? v->GroupLevel(group) : 0.0;
}

const std::vector<ThrusterCommand>& TestWorld::ThrusterCommands() const {
  // A reference to the live record: ClearRecords empties it under the caller, so copy what must
  // outlast that.
  return State().thrusterCommands;
}
const std::vector<TimeAccChange>& TestWorld::TimeAccChanges() const {
  return State().timeAccChanges;
}
std::vector<std::string> TestWorld::LogLines() const { return KeptLogLines(); }
const std::vector<HostCall>& TestWorld::HostCalls() const { return State().hostCalls; }
std::vector<RefusedCall> TestWorld::RefusedCalls() const {
  // The returned copy is made before the lock is released, so no addition made under the same lock
  // can interrupt it.
  std::lock_guard<std::mutex> lock(State().recordMutex);
  return State().refusedCalls;
}

void TestWorld::ClearRecords() {
  HostState& h = State();
  {
    // Covers the four lists kept in HostState; the log lines are held elsewhere and are cleared
    // after the lock is released.
    std::lock_guard<std::mutex> lock(h.recordMutex);
    h.thrusterCommands.clear();
    h.timeAccChanges.clear();
    h.hostCalls.clear();
    h.refusedCalls.clear();
  }
  ClearLogLines();
}

void TestWorld::SetEmptyHandleCheck(bool on) { State().emptyHandleCheck = on; }

// The qualifier picks the free function; without it this method would call itself.
void TestWorld::ThrowOnNextCall(const std::string& function) { simhost::ThrowOnNextCall(function); }

MfdId TestWorld::OpenMfd(const std::string& mode, int width, int height) {
  HostState& h = State();
  return OpenMfdDisplay(mode, width, height, InterfaceOf(h, h.focus));
}

MFD* TestWorld::MfdObject(MfdId id) const { return MfdDisplayObject(id); }
std::vector<SketchCall> TestWorld::Redraw(MfdId id) { return RedrawMfdDisplay(id); }
bool TestWorld::PressButton(MfdId id, int button, int event) {
  return PressMfdButton(id, button, event);
}
std::vector<std::string> TestWorld::ButtonLabels(MfdId id) const { return MfdButtonLabels(id); }
bool TestWorld::WritePng(MfdId id, const std::string& path) { return WriteMfdPng(id, path); }
void TestWorld::CloseMfd(MfdId id) { CloseMfdDisplay(id); }

// An exception from the module is logged and goes no further, and the block's lines are returned
// even then. A null entry point gives an empty list.
std::vector<std::string> TestWorld::SaveBlock(void (*save)(FILEHANDLE)) {
  if (save == nullptr) return {};
  ScenarioBlockHandle file;
  try {
    save(file.Handle());
  } catch (const std::exception& e) {
    Complain(std::string("save entry point failed: ") + e.what());
  } catch (...) {
    Complain("save entry point failed");
  }
  return file.Lines();
}

void TestWorld::LoadBlock(void (*load)(FILEHANDLE), const std::vector<std::string>& lines) {
  if (load == nullptr) return;
  // The handle lives only for this call, so the module must not keep it.
  ScenarioBlockHandle file(lines);
  try {
    load(file.Handle());
  } catch (const std::exception& e) {
    Complain(std::string("load entry point failed: ") + e.what());
  } catch (...) {
    // Catches thrown values that do not derive from std::exception and so carry no message to log.
    Complain("load entry point failed");
  }
}

}  // namespace simhost
