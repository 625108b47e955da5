// The host's state behind the API functions: the world, the clock, the
// focus, the vessels' interface objects and the records of what modules
// did. One HostState exists at a time (owned by a SimWorld); the API
// functions reach it through CurrentHost().
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/api/HostApi.h"
#include "host/shell/api/HostRecords.h"
#include "host/shell/api/ThrowPoint.h"
#include "host/world/World.h"

namespace simhost {

struct HostState {
  World world;
  double frameLength = 1.0 / 60.0;  //!< [s] wall-clock frame
  double timeAcc = 1.0;
  double lastStepLength = 0;  //!< [s] simulated length of the last step
  long stepIndex = -1;        // the step being run or last run; -1 before the first
  bool running = false;       // between simulation start and end
  Vessel* focus = nullptr;
  long mfdRefreshSteps = 60;  // periodic redraws, in steps

  std::map<const Vessel*, std::unique_ptr<VESSEL>> interfaces;
  // Interfaces of deleted vessels stay allocated, so a module holding one
  // gets logged empty results instead of a crash.
  std::vector<std::unique_ptr<VESSEL>> retired;

  // Records; the link thread may add host calls, hence the lock.
  std::atomic<bool> recording{true};
  mutable std::mutex recordMutex;
  std::vector<ThrusterCommand> thrusterCommands;
  std::vector<TimeAccChange> timeAccChanges;
  std::vector<HostCall> hostCalls;
  std::vector<RefusedCall> refusedCalls;
  std::atomic<bool> emptyHandleCheck{true};
};

// Every host call passes through the functions below; their common case
// (a live handle, no records, no armed injection) is inline, the rest is
// in HostState.cpp.

extern std::atomic<HostState*> g_currentHost;

// The host of the API functions; nullptr when no world exists.
inline HostState* CurrentHost() { return g_currentHost.load(std::memory_order_acquire); }
void SetCurrentHost(HostState* host);

void KeepCallRecord(HostState& host, const void* vessel, const char* function);

// A record of one host call by a module (when recording is on); also the
// point where an armed throw injection fires (host/shell/api/ThrowPoint.h).
// `function` is a literal: the record keeps the pointer, not a copy.
inline void RecordCall(HostState& host, const void* vessel, const char* function) {
  InjectedThrowPoint(function);
  if (host.recording.load(std::memory_order_relaxed)) KeepCallRecord(host, vessel, function);
}
// One log line for a call the host cannot serve: "simhost: FUNCTION: PROBLEM",
// and a RefusedCall record.
void ReportBadCall(const char* function, const std::string& problem);
// The same for a call made with an empty handle of the given kind
// ("object", "thruster", ...): "simhost: FUNCTION: empty KIND handle",
// also given to the EmptyHandleReporter while the check is on.
void ReportEmptyHandle(const char* function, const char* kind);

// The log line and the record of a handle that names nothing live.
void ReportUnresolved(HostState* host, const void* handle, const char* function, const char* kind);

// The vessel a handle names, or nullptr with a log line naming the function.
inline Vessel* ResolveVessel(HostState* host, const void* handle, const char* function) {
  Vessel* found = host != nullptr ? host->world.LookupVessel(handle) : nullptr;
  if (found == nullptr) ReportUnresolved(host, handle, function, "vessel");
  return found;
}
inline Object* ResolveObject(HostState* host, const void* handle, const char* function) {
  Object* found = host != nullptr ? host->world.LookupObject(handle) : nullptr;
  if (found == nullptr) ReportUnresolved(host, handle, function, "object");
  return found;
}

// Conversions between the world's types and the API's.
inline VECTOR3 ToApi(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromApi(const VECTOR3& v) { return {v.x, v.y, v.z}; }
MATRIX3 ToApi(const Mat3& m);
Mat3 FromApi(const MATRIX3& m);

// The host's operations, shared by the test API and the simhost session.
VESSEL* InterfaceOf(HostState& host, Vessel* v);  // created on first use
void SetTimeAcc(HostState& host, double warp);
void SetFocusVessel(HostState& host, Vessel* v);
void DeleteHostVessel(HostState& host, Vessel* v);
// Gives module callbacks the new vessel when the simulation runs.
void AnnounceNewVessel(HostState& host, Vessel* v);
void StartHostSimulation(HostState& host);
void EndHostSimulation(HostState& host);
void StepHost(HostState& host);

}  // namespace simhost

// Host functions that module code does not call, and so not in host/api/:
// the host's own tests and tools use them.
DWORD oapiGetVesselCount();
OBJHANDLE oapiGetVesselByIndex(int index);
OBJHANDLE oapiGetFocusObject();
bool oapiUnregisterMFDMode(int mode);
