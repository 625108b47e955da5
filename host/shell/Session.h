// A simhost run: modules, scenario, simulation and console, in the host's
// order: load the modules (InitModule), read the scenario (module blocks to
// opcLoadState), opcOpenRenderViewport, simulation start, steps, and at the
// end: --save, simulation end, module unload (ExitModule).
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/shell/StatusReport.h"
#include "host/shell/TestWorld.h"

namespace simhost {

struct SessionOptions {
  std::string root;                  // simulator root
  std::string scenario;              // empty: <root>/Scenarios/default.scn
  std::vector<std::string> modules;  // empty: every .so in <root>/Modules/Plugin
  double frameLength = 1.0 / 60.0;   // [s]
  bool fast = false;                 // run commands as fast as they can (no real-time pacing)
  std::string script;                // console lines from this file instead of stdin
  std::string save;                  // scenario written at the end
  std::string telemetry;             // CSV file
  int telemetryEvery = 1;            // steps per row
};

// Exit codes of a run.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitMissingFile = 2;

// Runs simhost to the end; messages about missing files go to `err`.
int RunSession(const SessionOptions& options, std::ostream& out, std::ostream& err);

// The running simulation as the console drives it. All on the simulation thread.
class Session {
 public:
  Session(TestWorld& world, const SessionOptions& options, std::ostream& out);

  void StepOnce();
  void Steps(long n);
  void RunFor(double simSeconds);
  // Steps at the frame rate (whatever --fast says) so that a client can act.
  void Sleep(std::chrono::milliseconds wall);
  bool Save(const std::string& path);  // the world and every module's block
  HostState& Host() { return world_.State(); }
  TestWorld& World() { return world_; }
  std::ostream& Out() { return out_; }
  const SessionOptions& Options() const { return options_; }

  MfdId consoleMfd = -1;  // the display that `mfd ...` works on
  bool quit = false;
  TelemetryWriter telemetry;
  std::string system;  // the scenario's system file, written back on save

 private:
  TestWorld& world_;
  SessionOptions options_;
  std::ostream& out_;
};

// Runs one console line; a wrong command gets one "error: ..." line.
void ExecuteConsoleLine(Session& session, const std::string& line);

// Starts a simulation run as the host does: every module's render window
// opens (opcOpenRenderViewport), then the simulation-start callbacks.
void StartSimulationRun(HostState& host);

// Called after every step of a session, on the simulation thread: a host
// with windows of its own delivers their messages there, between frames.
// One at a time; an empty function removes it.
void SetAfterStepHook(std::function<void()> hook);

}  // namespace simhost
