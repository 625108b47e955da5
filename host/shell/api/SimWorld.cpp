/*
 * Wraps one simulation host in an object that tests can create, step and destroy, passing most
 * calls on to the host state it owns. Modules, displays and the log are process-wide, so
 * construction makes this host the current one and empties the log window, and destruction clears
 * the shared tables again.
 */
#include "host/shell/api/SimWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "host/shell/api/HostState.h"
#include "host/shell/api/Log.h"
#include "host/shell/api/MfdDisplays.h"
#include "host/shell/api/ModuleRegistry.h"

namespace simhost {
namespace {

void Complain(const std::string& what) { WriteLogLine("simhost: " + what); }

}  // namespace

struct SimWorld::Impl {
  HostState host;
};

SimWorld::SimWorld() : impl_(std::make_unique<Impl>()) {
  // Recording may have been turned off by an earlier world; each world starts with an empty window
  // that is kept.
  KeepLogLines(true);
  ClearLogLines();
  // Set before a system file is loaded, so that problems found while reading it reach the log.
  impl_->host.world.SetProblemSink([](const LoadProblem& p) { WriteLogLine(FormatProblem(p)); });
  if (const char* root = std::getenv("BURNWISE_SIM_ROOT")) {
    impl_->host.world.SetClassDirectory(
        (std::filesystem::path(root) / "Config" / "Vessels").string());
  }
  SetCurrentHost(&impl_->host);
}

SimWorld::SimWorld(const std::string& systemFile) : SimWorld() {
  // The delegated constructor has finished by now, so the host is already current; a file that
  // cannot be read is logged and the world remains.
  if (!impl_->host.world.LoadSystem(systemFile)) Complain("cannot read system file " + systemFile);
}

SimWorld::~SimWorld() {
  HostState& h = impl_->host;
  // The simulation ends while the modules are still loaded, and displays close before the
  // libraries holding their code. The two Forget calls then drop what no library owned, without
  // deleting module objects.
  EndHostSimulation(h);
  CloseAllMfdDisplays();
  UnloadModuleLibraries();
  ForgetRegisteredModules();
  ForgetAllMfdModes();
  // A world created later may have become current; its registration is left alone.
  if (CurrentHost() == &h) SetCurrentHost(nullptr);
}

HostState& SimWorld::State() const { return impl_->host; }

void SimWorld::SetFrameLength(double seconds) {
  // Rejects NaN and infinity as well as zero and negatives; the previous length then stays in
  // force.
  if (std::isfinite(seconds) && seconds > 0) {
    impl_->host.frameLength = seconds;
  } else {
    Complain("frame length must be a positive number of seconds");
  }
}

void SimWorld::SetClassDirectory(const std::string& dir) {
  impl_->host.world.SetClassDirectory(dir);
}

bool SimWorld::LoadModule(const std::string& path) { return LoadModuleLibrary(path); }

void SimWorld::StartSimulation() { StartHostSimulation(impl_->host); }

void SimWorld::Step(int n) {
  for (int i = 0; i < n; ++i) StepHost(impl_->host);
}

void SimWorld::RunFor(double simSeconds) {
  HostState& h = impl_->host;
  // Measured from the present time, so repeated calls add up. Ten steps of 0.1 from zero sum to
  // just under 1.0, and without the tolerance RunFor(1) would take an eleventh. The tolerance is
  // 1e-9 up to one second and grows with longer runs.
  const double start = h.world.SimTime();
  // A small tolerance keeps rounding from adding a whole extra step.
  while (h.world.SimTime() - start < simSeconds - 1e-9 * std::max(1.0, simSeconds)) StepHost(h);
}

void SimWorld::EndSimulation() { EndHostSimulation(impl_->host); }

double SimWorld::Mjd() const { return impl_->host.world.Mjd(); }
double SimWorld::SimTime() const { return impl_->host.world.SimTime(); }
double SimWorld::TimeAcceleration() const { return impl_->host.timeAcc; }
long SimWorld::StepIndex() const { return impl_->host.stepIndex; }

void SimWorld::SetRecording(bool on) {
  impl_->host.recording = on;
  // Turning recording off also discards the log lines kept so far.
  KeepLogLines(on);
}

}  // namespace simhost
