// The world the host runs: it owns the host state that the host API
// functions see, runs the simulation's steps and the modules' callbacks.
// The simhost session runs on one; tests use TestWorld
// (host/shell/testapi/TestWorld.h), which adds building a world from code
// and reading back what modules did.
#pragma once

#include <memory>
#include <string>

namespace simhost {

struct HostState;

// One world at a time: constructing a SimWorld makes it the world that the
// host API functions see; destroying it leaves no world behind (it ends a
// running simulation, closes the displays, unloads the module libraries it
// loaded and forgets every registered module object and MFD mode; objects
// registered in-process are not deleted).
//
// Step timing follows the host: step length = frame length x time
// acceleration; the pre-step callbacks get (simt, simdt, mjd) of the END of
// the step about to be taken (oapiGetSimMJD still gives its start), the
// post-step callbacks those of the state just reached.
class SimWorld {
 public:
  // An empty world: no bodies. Vessel classes are read from
  // $BURNWISE_SIM_ROOT/Config/Vessels when that is set.
  SimWorld();
  explicit SimWorld(const std::string& systemFile);  // loads bodies from a system file
  ~SimWorld();
  SimWorld(const SimWorld&) = delete;
  SimWorld& operator=(const SimWorld&) = delete;

  void SetFrameLength(double seconds);             // default 1/60 s
  void SetClassDirectory(const std::string& dir);  // where vessel classes are found

  // Modules in this process: objects registered with oapiRegisterModule
  // (for example by calling a module's InitModule compiled into the test)
  // get the callbacks below. A module library can also be loaded by path
  // (its InitModule runs; it is unloaded, running ExitModule, with the world).
  bool LoadModule(const std::string& path);
  void StartSimulation();          // simulation-start callbacks (argument 0)
  void Step(int n = 1);            // pre-step callbacks, physics, post-step callbacks, MFD redraws
  void RunFor(double simSeconds);  // steps until at least simSeconds have passed
  void EndSimulation();

  double Mjd() const;
  double SimTime() const;  // seconds since the world's start
  double TimeAcceleration() const;
  long StepIndex() const;  // the step being run or last run; -1 before the first

  // On by default; the simhost executable turns it off. Off, nothing is
  // recorded (host/shell/api/HostRecords.h) and no log line is kept in
  // memory (the log file has them all).
  void SetRecording(bool on);

  // The host state behind this world; a const world's readers still take
  // its record lock, so the state is not const with it.
  HostState& State() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace simhost
