/*
 * Carries out the operations that change the host's state and tells the modules about them, and
 * turns refused calls into log lines and records. The API functions find the state through the
 * pointer that SetCurrentHost publishes, and report through Refuse when they cannot serve a call.
 * recordMutex guards the record lists and is released before a module callback or reporter runs,
 * since those may call back into the host and take it again. Each operation fixes whether modules
 * hear of a change before or after it takes effect, and that order is part of its contract.
 */
#include "host/shell/api/HostState.h"

#include <algorithm>
#include <cmath>

#include "host/shell/api/Log.h"
#include "host/shell/api/MfdDisplays.h"
#include "host/shell/api/ModuleRegistry.h"

namespace simhost {

std::atomic<HostState*> g_currentHost{nullptr};

namespace {

// The host's limits of time acceleration.
constexpr double kMinTimeAcc = 0.1;
constexpr double kMaxTimeAcc = 100000.0;

}  // namespace

// The release store pairs with the acquire load in CurrentHost: a thread that sees the pointer
// also sees the state written before it was published. After nullptr is stored, calls find no
// simulation.
void SetCurrentHost(HostState* host) { g_currentHost.store(host, std::memory_order_release); }

void KeepCallRecord(HostState& host, const void* vessel, const char* function) {
  std::lock_guard<std::mutex> lock(host.recordMutex);
  // The const_cast only fits the handle type; the record does not write through the pointer.
  host.hostCalls.push_back({const_cast<void*>(vessel), function});
}

namespace {

std::atomic<EmptyHandleReporter> g_emptyHandleReporter{nullptr};

// The log line is written even without a host. The record needs recording to be on, while the
// reporter needs an empty handle and the check on, so it can fire with recording off.
void Refuse(const char* function, const std::string& problem, bool emptyHandle) {
  WriteLogLine(std::string("simhost: ") + function + ": " + problem);
  HostState* host = CurrentHost();
  if (host == nullptr) return;
  if (host->recording.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(host->recordMutex);
    host->refusedCalls.push_back({host->stepIndex, function, problem, emptyHandle});
  }
  if (!emptyHandle || !host->emptyHandleCheck.load(std::memory_order_relaxed)) return;
  // Loaded once into a local, so a reporter swapped out on another thread cannot become null
  // between the test and the call.
  if (EmptyHandleReporter report = g_emptyHandleReporter.load()) {
    report(std::string("host call with an empty handle: ") + function + " (" + problem + ")");
  }
}

}  // namespace

EmptyHandleReporter SetEmptyHandleReporter(EmptyHandleReporter reporter) {
  // The swap is one atomic step, and the caller can hand the returned reporter back later to
  // restore it.
  return g_emptyHandleReporter.exchange(reporter);
}

void ReportBadCall(const char* function, const std::string& problem) {
  Refuse(function, problem, false);
}

void ReportEmptyHandle(const char* function, const char* kind) {
  Refuse(function, std::string("empty ") + kind + " handle", true);
}

void ReportUnresolved(HostState* host, const void* handle, const char* function, const char* kind) {
  // The host is tested before the handle: without a world, even an empty handle is reported as "no
  // simulation" and does not reach the reporter.
  if (host == nullptr) {
    ReportBadCall(function, "no simulation");
  } else if (handle == nullptr) {
    ReportEmptyHandle(function, kind);
  } else {
    ReportBadCall(function, std::string("unknown ") + kind + " handle");
  }
}

MATRIX3 ToApi(const Mat3& m) {
  // Row by row, first index the row; FromApi reads the members back in the same order.
  return {m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1],
          m.m[1][2], m.m[2][0], m.m[2][1], m.m[2][2]};
}

Mat3 FromApi(const MATRIX3& m) {
  return Mat3{{{m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23}, {m.m31, m.m32, m.m33}}};
}

VESSEL* InterfaceOf(HostState& host, Vessel* v) {
  if (v == nullptr) return nullptr;
  // Indexing creates an empty slot on first use, which the next line fills. Later calls return the
  // same object until DeleteHostVessel takes it out of the map.
  auto& slot = host.interfaces[v];
  if (!slot) slot = std::make_unique<VESSEL>(static_cast<Object*>(v));
  return slot.get();
}

void SetTimeAcc(HostState& host, double warp) {
  if (!std::isfinite(warp) || warp <= 0) {
    ReportBadCall("oapiSetTimeAcceleration", "invalid factor " + std::to_string(warp));
    return;
  }
  // NaN, infinities, zero and negative factors are gone by now. A factor of 0.05 becomes 0.1 and
  // 250000 becomes 100000.
  const double to = std::clamp(warp, kMinTimeAcc, kMaxTimeAcc);
  const double from = host.timeAcc;
  // Compared after limiting: asking for 250000 while already at 100000 makes no record and no
  // callback.
  if (to == from) return;
  host.timeAcc = to;
  if (host.recording.load(std::memory_order_relaxed)) {
    std::lock_guard<std::mutex> lock(host.recordMutex);
    host.timeAccChanges.push_back({host.stepIndex, from, to});
  }
  ForEachModule("clbkTimeAccChanged", [&](oapi::Module& m) { m.clbkTimeAccChanged(to, from); });
}

void SetFocusVessel(HostState& host, Vessel* v) {
  if (v == host.focus) return;
  Vessel* old = host.focus;
  // Set before the callbacks, so a module that asks for the focus inside one gets the new vessel.
  // v may be nullptr when no vessel is left.
  host.focus = v;
  ForEachModule("clbkFocusChanged", [&](oapi::Module& m) {
    m.clbkFocusChanged(static_cast<Object*>(v), old ? static_cast<Object*>(old) : nullptr);
  });
}

void DeleteHostVessel(HostState& host, Vessel* v) {
  if (v == nullptr) return;
  OBJHANDLE handle = static_cast<Object*>(v);
  // Modules are told first, while the handle still resolves and the vessel can be queried.
  ForEachModule("clbkDeleteVessel", [&](oapi::Module& m) { m.clbkDeleteVessel(handle); });
  if (host.focus == v) {
    Vessel* next = nullptr;
    for (size_t i = 0; i < host.world.VesselCount(); ++i) {
      // The vessel being deleted is still in the world's list, so it has to be skipped. If it is
      // the only one, next stays nullptr and the focus becomes empty.
      if (host.world.VesselAt(i) != v) {
        next = host.world.VesselAt(i);
        break;
      }
    }
    SetFocusVessel(host, next);
  }
  auto it = host.interfaces.find(v);
  if (it != host.interfaces.end()) {
    // Moved out before the erase, which would otherwise destroy an interface that modules may
    // still hold.
    host.retired.push_back(std::move(it->second));
    host.interfaces.erase(it);
  }
  // Comes last, because the focus callbacks above still receive this vessel as the old focus.
  host.world.DeleteVessel(v);
}

void AnnounceNewVessel(HostState& host, Vessel* v) {
  // Vessels added before the start are not announced.
  if (!host.running || v == nullptr) return;
  ForEachModule("clbkNewVessel",
                [&](oapi::Module& m) { m.clbkNewVessel(static_cast<Object*>(v)); });
}

void StartHostSimulation(HostState& host) {
  if (host.running) return;
  // Set before the callbacks, so a vessel announced from within one is passed on.
  // EndHostSimulation clears it only after its callbacks for the same reason.
  host.running = true;
  ForEachModule("clbkSimulationStart",
                [](oapi::Module& m) { m.clbkSimulationStart(oapi::Module::RENDER_NONE); });
}

void EndHostSimulation(HostState& host) {
  if (!host.running) return;
  ForEachModule("clbkSimulationEnd", [](oapi::Module& m) { m.clbkSimulationEnd(); });
  host.running = false;
}

void StepHost(HostState& host) {
  // Advanced first, so records made in this step's callbacks carry its index; the first step is 0.
  ++host.stepIndex;
  // Fixed before the callbacks: a module that changes the acceleration in clbkPreStep affects the
  // next step. At factor 6, a frame of 1/60 s gives 0.1 s.
  const double dt = host.frameLength * host.timeAcc;
  host.lastStepLength = dt;
  // As the host does, the pre-step callbacks get the time at the end of the
  // step about to be taken; the clock itself still shows its start.
  const double simtNext = host.world.SimTime() + dt;
  const double mjdNext = host.world.Mjd() + dt / 86400.0;
  ForEachModule("clbkPreStep", [&](oapi::Module& m) { m.clbkPreStep(simtNext, dt, mjdNext); });
  host.world.Step(dt);
  // Read back from the world, so the callbacks get the same times as the API functions return.
  const double simt = host.world.SimTime();
  const double mjd = host.world.Mjd();
  ForEachModule("clbkPostStep", [&](oapi::Module& m) { m.clbkPostStep(simt, dt, mjd); });
  RedrawDueMfdDisplays(host.stepIndex, host.mfdRefreshSteps);
}

}  // namespace simhost
