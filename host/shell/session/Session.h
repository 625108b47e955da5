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

#include "host/shell/api/SimWorld.h"
#include "host/shell/session/ConsoleEvents.h"
#include "host/shell/session/ConsoleOutput.h"
#include "host/shell/session/StatusReport.h"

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
  bool quietLog = false;             // the module's log lines stay out of the console
  bool keepGoing = false;            // a script goes on after an error (and still fails)
};

// Most steps one console command runs (about a minute and a half of wall
// clock on a desktop machine with the default scenario); longer runs are
// refused before they start, so that the console never hangs on one line.
constexpr long kMaxStepsPerCommand = 10000000;

// Exit codes of a run.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitMissingFile = 2;
constexpr int kExitUsage = 2;  // a command line simhost cannot run

// Runs simhost to the end; messages about missing files go to `err`.
int RunSession(const SessionOptions& options, std::ostream& out, std::ostream& err);

// How a run of simulated time ended.
enum class RunEnd {
  kDone,
  kInterrupted,  // Ctrl-C on the terminal
  kStepLimit,    // kMaxStepsPerCommand steps (the warp came down on the way)
  kStalled,      // a step did not move the clock on
};

// The running simulation as the console drives it. All on the simulation thread.
class Session {
 public:
  Session(SimWorld& world, const SessionOptions& options, ConsoleOutput& output);

  void StepOnce();
  void Steps(long n);
  // Steps until simSeconds have passed; on a terminal a run that takes more
  // than a few seconds reports its progress ("WHAT: ..."), once a second at most.
  RunEnd RunFor(double simSeconds, const char* what = "run");
  // Steps at the frame rate (whatever --fast says) so that a client can act.
  void Sleep(std::chrono::milliseconds wall);
  bool Save(const std::string& path);  // the world and every module's block
  HostState& Host() { return world_.State(); }
  SimWorld& World() { return world_; }
  // The console's answers; lines beginning with "error:" are counted.
  std::ostream& Out() { return stream_; }
  long Errors() const { return stream_.Errors(); }
  ConsoleOutput& Output() { return output_; }
  const SessionOptions& Options() const { return options_; }

  MfdId consoleMfd = -1;  // the display that `mfd ...` works on
  bool quit = false;
  bool terminal = false;  // the console is a terminal: progress lines and Ctrl-C
  ConsoleEvents events;   // host events reported after each step and command
  TelemetryWriter telemetry;
  std::string system;  // the scenario's system file, written back on save

 private:
  SimWorld& world_;
  SessionOptions options_;
  ConsoleOutput& output_;
  ConsoleStream stream_;
};

// Runs one console line; a wrong command gets one "error: ..." line.
void ExecuteConsoleLine(Session& session, const std::string& line);

// The names of every console command, sorted (the terminal completes them).
std::vector<std::string> ConsoleCommandNames();

// Starts a simulation run as the host does: every module's render window
// opens (opcOpenRenderViewport), then the simulation-start callbacks.
void StartSimulationRun(HostState& host);

// Called after every step of a session, on the simulation thread: a host
// with windows of its own delivers their messages there, between frames.
// One at a time; an empty function removes it.
void SetAfterStepHook(std::function<void()> hook);

}  // namespace simhost
