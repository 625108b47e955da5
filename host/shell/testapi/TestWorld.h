// C++ test API of libsimhost: build an exact world from code, drive the
// host's callbacks in-process, and read back what modules did.
// Only tests include this header; module code and the simhost executable
// never do (the executable runs a SimWorld, host/shell/api/SimWorld.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/api/HostApi.h"
#include "host/shell/api/HostRecords.h"
#include "host/shell/api/SimWorld.h"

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

// A SimWorld with the test-only parts: worlds built from code, the
// records of what modules did, thrown host calls, MFDs driven by hand and
// scenario blocks run directly.
class TestWorld : public SimWorld {
 public:
  // An empty world, or one with the bodies of a system file (SimWorld).
  using SimWorld::SimWorld;
  // Disarms a pending thrown host call before the world ends.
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
  // Set by the test: not recorded as a TimeAccChange (those are the modules').
  void SetTimeAcceleration(double factor);
  void SetVesselState(OBJHANDLE vessel, const VECTOR3& relPos, const VECTOR3& relVel,
                      const std::string& refBody);
  void SetRotation(OBJHANDLE vessel, const MATRIX3& rotation, const VECTOR3& angularVel);
  void SetPropellant(OBJHANDLE vessel, double kg);

  void DeleteVessel(OBJHANDLE vessel);  // calls the vessel-deleted callbacks first

  // Reading the world (its time: SimWorld).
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
  // recent ones (host/shell/api/Log.h). The link thread may add host calls and log lines:
  // read HostCalls while no other thread calls the host.
  const std::vector<ThrusterCommand>& ThrusterCommands() const;
  const std::vector<TimeAccChange>& TimeAccChanges() const;
  std::vector<std::string> LogLines() const;
  const std::vector<HostCall>& HostCalls() const;
  std::vector<RefusedCall> RefusedCalls() const;  // a copy: the link thread may add to them
  void ClearRecords();
  // A host call with an empty handle is a module fault: while this check
  // is on (the default) each one goes to the EmptyHandleReporter as well as
  // to the log. Tests of the host's own answer to such calls turn it off.
  void SetEmptyHandleCheck(bool on);

  // The next call of the named host function throws std::bad_alloc
  // (host/shell/testapi/ThrowInjection.h); the world's end disarms it.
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
};

}  // namespace simhost
