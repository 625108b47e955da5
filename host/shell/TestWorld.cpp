/*
 * Builds and drives a simulated world for tests on top of one HostState. Calls convert API types
 * to the host's own, then hand the work to the world object or to host functions for stepping,
 * modules and displays. The constructor makes this HostState the current host, and the destructor
 * takes everything down in a fixed order. Refused building requests are reported as log lines
 * through Complain, with a null handle or no change as the result. Records of module activity
 * gather in the HostState, except log lines, which the log keeps.
 */
#include "host/shell/TestWorld.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <filesystem>

#include "host/shell/HostState.h"
#include "host/shell/Log.h"
#include "host/shell/MfdDisplays.h"
#include "host/shell/ModuleRegistry.h"
#include "host/shell/ScenarioHandles.h"
#include "host/shell/ThrowInjection.h"

namespace simhost {
namespace {

Vec3 V(const VECTOR3& v) { return FromApi(v); }

PortDef Port(const PortSpec& p) { return PortDef{V(p.pos), V(p.dir), V(p.rot)}; }

std::vector<PortDef> Ports(const std::vector<PortSpec>& specs) {
  std::vector<PortDef> ports;
  for (const auto& p : specs) ports.push_back(Port(p));
  return ports;
}

void Complain(const std::string& what) { WriteLogLine("simhost: " + what); }

}  // namespace

// Keeps HostState out of the header, which only declares it. The heap allocation also gives it a
// fixed address, which SetCurrentHost is handed.
struct TestWorld::Impl {
  HostState host;
};

// The kept log lines are cleared so that a new world doesn't start with those of an earlier one.
// The problem sink is set before any class or system file is read, so problems found in them reach
// the log.
TestWorld::TestWorld() : impl_(std::make_unique<Impl>()) {
  KeepLogLines(true);
  ClearLogLines();
  impl_->host.world.SetProblemSink([](const LoadProblem& p) { WriteLogLine(FormatProblem(p)); });
  if (const char* root = std::getenv("BURNWISE_SIM_ROOT")) {
    impl_->host.world.SetClassDirectory(
        (std::filesystem::path(root) / "Config" / "Vessels").string());
  }
  SetCurrentHost(&impl_->host);
}

// The delegated constructor has already installed the sink and the current host when the file is
// read. A failed read leaves a log line and a usable object.
TestWorld::TestWorld(const std::string& systemFile) : TestWorld() {
  if (!impl_->host.world.LoadSystem(systemFile)) Complain("cannot read system file " + systemFile);
}

// Armed throws are cleared first so that none fires during shutdown. The simulation ends and the
// displays close while the module libraries are still loaded, because their code may be needed for
// both; only then are the libraries unloaded and the registrations forgotten.
TestWorld::~TestWorld() {
  HostState& h = impl_->host;
  ClearThrowInjection();
  EndHostSimulation(h);
  CloseAllMfdDisplays();
  UnloadModuleLibraries();
  ForgetRegisteredModules();
  ForgetAllMfdModes();
  // Another world may have become current since; its pointer must stay.
  if (CurrentHost() == &h) SetCurrentHost(nullptr);
}

HostState& TestWorld::State() { return impl_->host; }

// With a parent named, the orbit is filled in as well. The parent is looked up by name, so it must
// have been added before; an unknown one stops the call before the world is touched.
OBJHANDLE TestWorld::AddBody(const BodySpec& given) {
  World& w = impl_->host.world;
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
    def.orbit = KeplerElements{o.a, o.e, o.i, o.lan, o.argPeri, o.meanAnomaly, o.epochMjd};
  }
  Refusal why;
  // The qualified name is needed because the member function Body hides the type inside this
  // class.
  simhost::Body* b = w.AddBody(def, &why);
  if (b == nullptr) Complain("body " + given.name + " not added: " + why);
  return b ? static_cast<Object*>(b) : nullptr;
}

// Starts from the class file's data, or from a default VesselClass when no class is named, and
// replaces just the parts that the spec sets. State and attitude are in place before the focus
// changes and the vessel is announced, so callbacks find it where it belongs.
OBJHANDLE TestWorld::AddVessel(const VesselSpec& given) {
  HostState& h = impl_->host;
  VesselClass cls;
  if (!given.className.empty()) {
    auto loaded = h.world.LoadClass(given.className);
    if (!loaded) {
      Complain("vessel " + given.name + ": unknown class " + given.className);
      return nullptr;
    }
    cls = *loaded;
  }
  if (given.emptyMass) cls.emptyMass = *given.emptyMass;
  if (given.maxPropellant) cls.maxPropellant = *given.maxPropellant;
  if (given.propellant) {
    cls.propellant = *given.propellant;
    // Raises the tank size to fit the load unless the spec gives a size itself: a class maximum of
    // 100 kg with 150 kg given becomes 150 kg.
    if (!given.maxPropellant && cls.maxPropellant < *given.propellant)
      cls.maxPropellant = *given.propellant;
  }
  if (given.pmi) cls.pmi = V(*given.pmi);
  // A list that is set replaces the class's thrusters entirely, so an empty one leaves the vessel
  // with none.
  if (given.thrusters) {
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
    // The vessel exists by now, so an unknown body does not undo it.
    if (ref == nullptr)
      Complain("vessel " + given.name + ": unknown body " + given.refBody +
               "; state taken as global");
  }
  h.world.SetState(*v, ref, V(given.relPos), V(given.relVel));
  h.world.SetAttitude(*v, FromApi(given.rotation), V(given.angularVel));
  // The focus is settled before the announcement, so a callback that asks for it gets the first
  // vessel.
  if (h.focus == nullptr) SetFocusVessel(h, v);
  AnnounceNewVessel(h, v);
  return static_cast<Object*>(v);
}

namespace {

// Turns a handle into a live vessel, or logs the problem under the caller's name and gives null.
// An empty handle is never looked up.
Vessel* Live(HostState& h, OBJHANDLE handle, const char* what) {
  Vessel* v = handle ? h.world.LookupVessel(handle) : nullptr;
  if (v == nullptr) Complain(std::string(what) + ": no such vessel");
  return v;
}

}  // namespace

// Both handles are resolved before the test, so two bad ones give two log lines. Negative ports
// stop here because the conversion to size_t would make them huge indices.
void TestWorld::Dock(OBJHANDLE a, int portA, OBJHANDLE b, int portB) {
  HostState& h = impl_->host;
  Vessel* va = Live(h, a, "Dock");
  Vessel* vb = Live(h, b, "Dock");
  if (va == nullptr || vb == nullptr || portA < 0 || portB < 0) return;
  Refusal why;
  if (!h.world.Dock(*va, size_t(portA), *vb, size_t(portB), &why)) Complain("Dock refused: " + why);
}

void TestWorld::Attach(OBJHANDLE parent, int parentPoint, OBJHANDLE child, int childPoint) {
  HostState& h = impl_->host;
  Vessel* p = Live(h, parent, "Attach");
  Vessel* c = Live(h, child, "Attach");
  if (p == nullptr || c == nullptr || parentPoint < 0 || childPoint < 0) return;
  Refusal why;
  if (!h.world.Attach(*p, size_t(parentPoint), *c, size_t(childPoint), &why)) {
    Complain("Attach refused: " + why);
  }
}

void TestWorld::SetFocus(OBJHANDLE vessel) {
  if (Vessel* v = Live(impl_->host, vessel, "SetFocus")) SetFocusVessel(impl_->host, v);
}

// An infinite or NaN date leaves the current one in place.
void TestWorld::SetMjd(double mjd) {
  if (std::isfinite(mjd)) impl_->host.world.SetMjd(mjd);
}

// Zero is refused too: steps of no length would never bring RunFor to its end.
void TestWorld::SetFrameLength(double seconds) {
  if (std::isfinite(seconds) && seconds > 0) {
    impl_->host.frameLength = seconds;
  } else {
    Complain("frame length must be a positive number of seconds");
  }
}

// Switches recording off around the change, as SetTimeAcc is the path that could record it, and
// then restores the earlier setting, so recording that was already off stays off.
void TestWorld::SetTimeAcceleration(double factor) {
  HostState& h = impl_->host;
  const bool was = h.recording.exchange(false);
  SetTimeAcc(h, factor);
  h.recording = was;
}

// An unknown body leaves the vessel untouched here, whereas AddVessel falls back to a global
// state. An empty name means global.
void TestWorld::SetVesselState(OBJHANDLE vessel, const VECTOR3& relPos, const VECTOR3& relVel,
                               const std::string& refBody) {
  HostState& h = impl_->host;
  Vessel* v = Live(h, vessel, "SetVesselState");
  if (v == nullptr) return;
  const Object* ref = refBody.empty() ? nullptr : h.world.FindBody(refBody);
  if (!refBody.empty() && ref == nullptr) {
    Complain("SetVesselState: unknown body " + refBody);
    return;
  }
  h.world.SetState(*v, ref, V(relPos), V(relVel));
}

void TestWorld::SetRotation(OBJHANDLE vessel, const MATRIX3& rotation, const VECTOR3& angularVel) {
  HostState& h = impl_->host;
  if (Vessel* v = Live(h, vessel, "SetRotation"))
    h.world.SetAttitude(*v, FromApi(rotation), V(angularVel));
}

void TestWorld::SetPropellant(OBJHANDLE vessel, double kg) {
  HostState& h = impl_->host;
  if (Vessel* v = Live(h, vessel, "SetPropellant")) h.world.SetPropellant(*v, kg);
}

void TestWorld::SetClassDirectory(const std::string& dir) {
  impl_->host.world.SetClassDirectory(dir);
}

bool TestWorld::LoadModule(const std::string& path) { return LoadModuleLibrary(path); }

void TestWorld::StartSimulation() { StartHostSimulation(impl_->host); }

void TestWorld::Step(int n) {
  for (int i = 0; i < n; ++i) StepHost(impl_->host);
}

// Counts simulated time, so the number of steps depends on the time acceleration: at 1/60 s
// frames, one second takes 60 steps at factor 1 and 6 at factor 10. The tolerance is 1e-9 s up to
// one second and grows in proportion beyond, to 3.6e-6 s for an hour.
void TestWorld::RunFor(double simSeconds) {
  HostState& h = impl_->host;
  const double start = h.world.SimTime();
  // A small tolerance keeps rounding from adding a whole extra step.
  while (h.world.SimTime() - start < simSeconds - 1e-9 * std::max(1.0, simSeconds)) StepHost(h);
}

void TestWorld::EndSimulation() { EndHostSimulation(impl_->host); }

void TestWorld::DeleteVessel(OBJHANDLE vessel) {
  if (Vessel* v = Live(impl_->host, vessel, "DeleteVessel")) DeleteHostVessel(impl_->host, v);
}

double TestWorld::Mjd() const { return impl_->host.world.Mjd(); }
double TestWorld::SimTime() const { return impl_->host.world.SimTime(); }
double TestWorld::TimeAcceleration() const { return impl_->host.timeAcc; }
long TestWorld::StepIndex() const { return impl_->host.stepIndex; }

// Looks the handle up directly instead of through Live, so asking about a vessel that is gone
// leaves no log line.
VESSEL* TestWorld::Interface(OBJHANDLE vessel) const {
  Vessel* v = vessel ? impl_->host.world.LookupVessel(vessel) : nullptr;
  return v ? InterfaceOf(impl_->host, v) : nullptr;
}

OBJHANDLE TestWorld::Body(const std::string& name) const {
  simhost::Body* b = impl_->host.world.FindBody(name);
  return b ? static_cast<Object*>(b) : nullptr;
}

OBJHANDLE TestWorld::VesselHandle(const std::string& name) const {
  Vessel* v = impl_->host.world.FindVessel(name);
  return v ? static_cast<Object*>(v) : nullptr;
}

OBJHANDLE TestWorld::Focus() const {
  return impl_->host.focus ? static_cast<Object*>(impl_->host.focus) : nullptr;
}

// An unknown vessel or a group out of range reads as 0, the same as an idle group.
double TestWorld::GroupLevel(OBJHANDLE vessel, int group) const {
  Vessel* v = vessel ? impl_->host.world.LookupVessel(vessel) : nullptr;
  return v && group >= 0 && group < kThrusterGroupCount ? v->GroupLevel(group) : 0.0;
}

// A reference to the live record: later steps add to it and ClearRecords empties it, so copy it to
// compare before and after.
const std::vector<ThrusterCommand>& TestWorld::ThrusterCommands() const {
  return impl_->host.thrusterCommands;
}
const std::vector<TimeAccChange>& TestWorld::TimeAccChanges() const {
  return impl_->host.timeAccChanges;
}
std::vector<std::string> TestWorld::LogLines() const { return KeptLogLines(); }
const std::vector<HostCall>& TestWorld::HostCalls() const { return impl_->host.hostCalls; }
// The copy is made while the lock is held, so another thread can't change the list halfway
// through.
std::vector<RefusedCall> TestWorld::RefusedCalls() const {
  std::lock_guard<std::mutex> lock(impl_->host.recordMutex);
  return impl_->host.refusedCalls;
}

// The four lists in the HostState are emptied under one lock; the log lines live elsewhere and are
// cleared after it is released.
void TestWorld::ClearRecords() {
  HostState& h = impl_->host;
  {
    std::lock_guard<std::mutex> lock(h.recordMutex);
    h.thrusterCommands.clear();
    h.timeAccChanges.clear();
    h.hostCalls.clear();
    h.refusedCalls.clear();
  }
  ClearLogLines();
}

// Both switches move together, so call records and kept log lines are on or off as one.
void TestWorld::SetRecording(bool on) {
  impl_->host.recording = on;
  KeepLogLines(on);
}
void TestWorld::SetEmptyHandleCheck(bool on) { impl_->host.emptyHandleCheck = on; }

// Without the qualifier the member function would call itself.
void TestWorld::ThrowOnNextCall(const std::string& function) { simhost::ThrowOnNextCall(function); }

// The display gets the interface of whichever vessel has the focus now.
MfdId TestWorld::OpenMfd(const std::string& mode, int width, int height) {
  HostState& h = impl_->host;
  return OpenMfdDisplay(mode, width, height, InterfaceOf(h, h.focus));
}

// Displays are held outside the HostState and found by id alone, which is why the destructor has
// to close them explicitly.
MFD* TestWorld::MfdObject(MfdId id) const { return MfdDisplayObject(id); }
std::vector<SketchCall> TestWorld::Redraw(MfdId id) { return RedrawMfdDisplay(id); }
bool TestWorld::PressButton(MfdId id, int button, int event) {
  return PressMfdButton(id, button, event);
}
std::vector<std::string> TestWorld::ButtonLabels(MfdId id) const { return MfdButtonLabels(id); }
bool TestWorld::WritePng(MfdId id, const std::string& path) { return WriteMfdPng(id, path); }
void TestWorld::CloseMfd(MfdId id) { CloseMfdDisplay(id); }

// An exception from the entry point becomes a log line, and the lines written before it are still
// returned. A null entry point gives an empty list.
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

// Exceptions are logged and stop here, so the caller learns of a failed load from the log only.
void TestWorld::LoadBlock(void (*load)(FILEHANDLE), const std::vector<std::string>& lines) {
  if (load == nullptr) return;
  ScenarioBlockHandle file(lines);
  try {
    load(file.Handle());
  } catch (const std::exception& e) {
    Complain(std::string("load entry point failed: ") + e.what());
  } catch (...) {
    Complain("load entry point failed");
  }
}

}  // namespace simhost
