// C++ test API of libsimhost: build an exact world from code, drive the
// host's callbacks in-process, and read back what modules did.
// Only tests include this header; module code never does.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/api/HostApi.h"

namespace simhost {

// Kepler elements about a parent body, host frame (y is the ecliptic pole).
// Angles in radians; a in metres; epoch as MJD.
struct OrbitSpec {
  double a = 0, e = 0, i = 0;
  double lan = 0;          // longitude of the ascending node
  double argPeri = 0;      // argument of periapsis
  double meanAnomaly = 0;  // at epochMjd
  double epochMjd = 51544.5;
};

// A celestial body for AddBody.
struct BodySpec {
  std::string name;
  double mass = 0;    // kg
  double radius = 0;  // m
  // Either a fixed global state (position held constant, velocity reported
  // as given) or an orbit about a body added earlier.
  VECTOR3 pos{0, 0, 0};
  VECTOR3 vel{0, 0, 0};
  std::string parent;  // empty: fixed state above
  OrbitSpec orbit;
};

// A thruster of a VesselSpec.
struct ThrusterSpec {
  VECTOR3 pos{0, 0, 0};     // vessel frame, m
  VECTOR3 dir{0, 0, 1};     // thrust direction, vessel frame (unit)
  double maxThrust = 0;     // N
  double isp = 0;           // exhaust velocity, m/s
  std::vector<int> groups;  // THGROUP_TYPE numbers this thruster belongs to
};

// A docking port or attachment point, vessel frame: joined vessels meet at
// pos face to face along dir, with their rot directions aligned.
struct PortSpec {
  VECTOR3 pos{0, 0, 0};  // m
  VECTOR3 dir{0, 0, 1};  // approach direction (unit)
  VECTOR3 rot{0, 1, 0};  // "up" of the joined vessel (unit)
};

// A vessel for AddVessel: a class file's data, parts of it replaced.
struct VesselSpec {
  std::string name;
  std::string className;  // optional: load this class file; fields below override when set
  std::optional<double> emptyMass;   // kg
  std::optional<double> propellant;  // kg, current
  std::optional<double> maxPropellant;
  std::optional<VECTOR3> pmi;  // principal moments of inertia per unit mass, m^2
  std::optional<std::vector<ThrusterSpec>> thrusters;
  std::optional<std::vector<PortSpec>> docks;              // docking ports, by index
  std::optional<std::vector<PortSpec>> childAttachments;   // points for children
  std::optional<std::vector<PortSpec>> parentAttachments;  // points to hang on a parent
  // State relative to refBody (global frame); empty refBody: global state.
  std::string refBody;
  VECTOR3 relPos{0, 0, 0};
  VECTOR3 relVel{0, 0, 0};
  MATRIX3 rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // vessel frame to global frame
  VECTOR3 angularVel{0, 0, 0};                  // vessel frame, rad/s
};

// One SetThrusterGroupLevel call by a module.
struct ThrusterCommand {
  long step;  // index of the step (pre-step) in which it was commanded; -1 before the first
  OBJHANDLE vessel;
  int group;     // THGROUP_TYPE number
  double level;  // as commanded
};

// One change of the time acceleration by a module (oapiSetTimeAcceleration).
struct TimeAccChange {
  long step;  // as in ThrusterCommand
  double from;
  double to;  // after the host's limits (0.1 to 100000)
};

// One call of a host function by a module.
struct HostCall {
  OBJHANDLE vessel;  // nullptr for functions that take no vessel
  // e.g. "GetRelativePos", "SetThrusterGroupLevel": the host's own name
  // literal, so that a record costs no copy of it.
  std::string_view function;
};

// One host call that the host refused to serve, as logged in the line
// "simhost: FUNCTION: PROBLEM" (an empty or unknown handle, a level or
// factor that is not a number, an index out of range, ...).
struct RefusedCall {
  long step;  // as in ThrusterCommand
  std::string function;
  std::string problem;
  bool emptyHandle;  // made with an empty handle, which modules must never do
};

// Receives each host call that a module made with an empty handle while
// the check is on (see TestWorld::SetEmptyHandleCheck); test programs
// install one that fails the running test. Called on the calling thread.
using EmptyHandleReporter = void (*)(const std::string& what);
// Returns the reporter it replaces.
EmptyHandleReporter SetEmptyHandleReporter(EmptyHandleReporter reporter);

// One drawing call on the host's Sketchpad during a redraw.
struct SketchCall {
  std::string op;  // "Title", "SetFont", "SetTextColor", "Text", "Line", "Ellipse", ...
  // Coordinates as passed: Text x0, y0; Line, Rectangle, Ellipse x0, y0, x1, y1;
  // LineTo from the pen position (x0, y0) to (x1, y1); SetTextAlign x0 = h, y0 = v.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;  // Text, TextBox, Title: the text (at most len characters)
  DWORD colour = 0;  // 0x00BBGGRR: SetTextColor, Text (the colour drawn), Pixel, SetPen
};

// An open MFD display; -1 is none.
using MfdId = int;

struct HostState;

// One world at a time: constructing a TestWorld makes it the world that the
// host API functions see; destroying it leaves no world behind (it ends a
// running simulation, closes the displays, unloads the module libraries it
// loaded and forgets every registered module object and MFD mode; objects
// registered in-process are not deleted).
//
// Step timing follows the host: step length = frame length x time
// acceleration; the pre-step callbacks get (simt, simdt, mjd) of the END of
// the step about to be taken (oapiGetSimMJD still gives its start), the
// post-step callbacks those of the state just reached.
class TestWorld {
 public:
  // An empty world: no bodies. Vessel classes are read from
  // $BURNWISE_SIM_ROOT/Config/Vessels when that is set.
  TestWorld();
  explicit TestWorld(const std::string& systemFile);  // loads bodies from a system file
  ~TestWorld();
  TestWorld(const TestWorld&) = delete;
  TestWorld& operator=(const TestWorld&) = delete;

  // World building. Failures (unknown parent or class, duplicate names,
  // busy ports) give nullptr / no change and a log line.
  OBJHANDLE AddBody(const BodySpec& given);
  OBJHANDLE AddVessel(const VesselSpec& given);               // the first vessel becomes the focus
  void Dock(OBJHANDLE a, int portA, OBJHANDLE b, int portB);  // b moves to a
  void Attach(OBJHANDLE parent, int parentPoint, OBJHANDLE child, int childPoint);
  void SetFocus(OBJHANDLE vessel);  // calls the focus-changed callbacks
  void SetMjd(double mjd);
  void SetFrameLength(double seconds);  // default 1/60 s
  // Set by the test: not recorded as a TimeAccChange (those are the modules').
  void SetTimeAcceleration(double factor);
  void SetVesselState(OBJHANDLE vessel, const VECTOR3& relPos, const VECTOR3& relVel,
                      const std::string& refBody);
  void SetRotation(OBJHANDLE vessel, const MATRIX3& rotation, const VECTOR3& angularVel);
  void SetPropellant(OBJHANDLE vessel, double kg);
  void SetClassDirectory(const std::string& dir);  // where AddVessel finds className

  // Modules in this process: objects registered with oapiRegisterModule
  // (for example by calling a module's InitModule compiled into the test)
  // get the callbacks below. A module library can also be loaded by path
  // (its InitModule runs; it is unloaded, running ExitModule, with the world).
  bool LoadModule(const std::string& path);
  void StartSimulation();          // simulation-start callbacks (argument 0)
  void Step(int n = 1);            // pre-step callbacks, physics, post-step callbacks, MFD redraws
  void RunFor(double simSeconds);  // steps until at least simSeconds have passed
  void EndSimulation();
  void DeleteVessel(OBJHANDLE vessel);  // calls the vessel-deleted callbacks first

  // Reading the world.
  double Mjd() const;
  double SimTime() const;  // seconds since the world's start
  double TimeAcceleration() const;
  long StepIndex() const;                     // the step being run or last run; -1 before the first
  VESSEL* Interface(OBJHANDLE vessel) const;  // nullptr for no live vessel
  OBJHANDLE Body(const std::string& name) const;
  OBJHANDLE VesselHandle(const std::string& name) const;
  OBJHANDLE Focus() const;
  double GroupLevel(OBJHANDLE vessel, int group) const;

  // Records of what modules did; ClearRecords empties all five. Thruster
  // commands carry the level as commanded (the world clamps it to 0..1);
  // time-acceleration changes are those that changed the factor. Host calls
  // name the VESSEL method ("GetRotationMatrix") or the oapi function
  // ("oapiGetSimMJD"). Log lines are those of a bounded window of the most
  // recent ones (host/shell/Log.h). The link thread may add host calls and log lines:
  // read HostCalls while no other thread calls the host.
  const std::vector<ThrusterCommand>& ThrusterCommands() const;
  const std::vector<TimeAccChange>& TimeAccChanges() const;
  std::vector<std::string> LogLines() const;
  const std::vector<HostCall>& HostCalls() const;
  std::vector<RefusedCall> RefusedCalls() const;  // a copy: the link thread may add to them
  void ClearRecords();
  // On by default; the simhost executable turns it off. Off, nothing is
  // recorded and no log line is kept in memory (the log file has them all).
  void SetRecording(bool on);
  // A host call with an empty handle is a module fault: while this check
  // is on (the default) each one goes to the EmptyHandleReporter as well as
  // to the log. Tests of the host's own answer to such calls turn it off.
  void SetEmptyHandleCheck(bool on);

  // The next call of the named host function throws std::bad_alloc
  // (host/shell/ThrowInjection.h); the world's end disarms it.
  void ThrowOnNextCall(const std::string& function);

  // MFDs of registered modes. OpenMfd sends the opened message with the
  // focus vessel's interface and gives -1 when the mode is unknown or makes
  // no display. Displays are redrawn in Step when invalidated and every
  // 60 steps; Redraw draws at once.
  MfdId OpenMfd(const std::string& mode, int width = 400, int height = 400);
  MFD* MfdObject(MfdId id) const;
  std::vector<SketchCall> Redraw(MfdId id);  // the Sketchpad calls of one redraw
  bool PressButton(MfdId id, int button, int event = PANEL_MOUSE_LBDOWN);
  std::vector<std::string> ButtonLabels(MfdId id) const;
  bool WritePng(MfdId id, const std::string& path);  // the last redraw's picture
  void CloseMfd(MfdId id);

  // Scenario blocks: run a module's save entry point and get its lines
  // ("KEY value"), or feed lines to its load entry point.
  std::vector<std::string> SaveBlock(void (*save)(FILEHANDLE));
  void LoadBlock(void (*load)(FILEHANDLE), const std::vector<std::string>& lines);

  // The host state behind this world (for the simhost session).
  HostState& State();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace simhost
