// The module object: owner of all state of module Burnwise that outlives a
// call, driven by the host's callbacks on the simulation thread.
#pragma once

#include <cmath>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "autopilot/AttitudeHistory.h"
#include "autopilot/WarpMemory.h"
#include "host/api/HostApi.h"
#include "plan/ManeuverData.h"

struct LinkServer;

// The one way a link record goes: its worker is ended first
// (LinkServer::Shutdown), so that nothing uses the record afterwards.
struct LinkShutdown {
  void operator()(LinkServer* link) const;
};
using LinkOwner = std::unique_ptr<LinkServer, LinkShutdown>;

// Indexes of the per-axis autopilot arrays.
enum AttitudeAxis { kYaw = 0, kPitch = 1, kBank = 2 };

class BodyTreeCache;

class BurnwiseCore : public oapi::Module {
 public:
  explicit BurnwiseCore(HINSTANCE hDLL);
  ~BurnwiseCore() override;

  // Host callbacks; each forwards to the operation below and lets no
  // exception escape into the host.
  void clbkSimulationStart(RenderMode mode) override;
  void clbkSimulationEnd() override;
  void clbkPreStep(double simt, double simdt, double mjd) override;
  void clbkPostStep(double simt, double simdt, double mjd) override;
  void clbkDeleteVessel(OBJHANDLE hVessel) override;

  void OnSimulationStart();
  void OnSimulationEnd();
  void OnPreStep(double simt, double simdt, double mjd);
  void OnPostStep(double simt, double simdt, double mjd);
  void OnVesselDeleted(OBJHANDLE hVessel);

  // Binds the controlled vessel (vessel and vesselHandle together). A
  // vessel that stops being the controlled one is let go first
  // (ReleaseCommandedGroups).
  void BindVessel(VESSEL* v);
  void UnbindVessel();

  // --- Plan store (plan/PlanStore.cpp). The plan, the targets and
  // currentManeuver are shared with the link worker: every whole use or
  // replacement holds the store lock. The operations below expect the
  // caller to hold it.
  [[nodiscard]] std::unique_lock<std::mutex> LockStore();
  ManeuverData* SelectCurrentManeuver(double mjd);
  void ReplacePlan(const std::list<ManeuverData>& newPlan);
  void ClearPlan();
  void AppendManeuver(const ManeuverData& record);
  void ClearTargets();
  void AppendTarget(const std::string& name);

  // --- Link (link/ServePendingRequest.cpp): answers a request that the
  // worker has handed over, on the simulation thread.
  void ServePendingRequest(double mjd);

  // --- Autopilot (autopilot/).
  // stepStart: simulation time at which the step begins, s (asked of the
  // host when not given).
  void AttitudeStep(const ManeuverData& maneuver, double dt, double timeAcc,
                    std::optional<double> stepStart = std::nullopt);
  // firstTurn and secondTurn: the largest change of turn rate, rad/s, each
  // group may give in the step (see AttitudeStep). Returns which group
  // fired: -1 the first, +1 the second, 0 none.
  int ControlAxis(THGROUP_TYPE firstGroup, THGROUP_TYPE secondGroup, double k, double rate,
                  double angle, double dt, double timeAcc, double& level,
                  double firstTurn = HUGE_VAL, double secondTurn = HUGE_VAL);
  void ToggleAutoAttitude();
  // Every group the autopilot holds on the bound vessel back to 0, with one
  // log line naming the vessel; the groups it never held stay as they are.
  void ReleaseCommandedGroups();
  // The level of a group of the bound vessel, as the autopilot commands it.
  void CommandGroup(THGROUP_TYPE group, double level);
  void HoldAttitudeGroups();
  void HoldPair(THGROUP_TYPE first, THGROUP_TYPE second);
  // The autopilot's memory as a simulation starts: one place for all of it.
  void ResetAutopilotMemory();
  void StopAutopilotThrust();
  // Lowers the factor as the window nears or while the turn would not fit,
  // and gives the pilot's factor back once the vessel is lined up.
  void LimitTimeAcceleration(const ManeuverData& maneuver, double mjd, double timeAcc);
  // Whether the last attitude step found the vessel lined up with maneuver
  // and turning slower than it can stop within that step.
  bool LinedUpFor(const ManeuverData& maneuver) const;
  // Sets the factor from `from` to `to` with a log line giving the reason.
  void SetWarp(double from, double to, const char* reason);
  void ControlMainEngine(const ManeuverData& maneuver, double mjd);
  // Stops the main engine if the autopilot had it running (autoburn off).
  void ReleaseMainEngine();
  // The factor under which the vessel can still turn to the burn before
  // its window at the controller's rate limit; unlimited when lined up.
  double TurnLimitedFactor(const ManeuverData& maneuver, double mjd) const;
  // Whether the last attitude step measured this vessel against maneuver.
  bool AttitudeMeasuredFor(const ManeuverData& maneuver) const;

  // Members, in the order of the original design.
  bool autoBurn;
  bool autoAttitude;
  ManeuverData* currentManeuver;
  VESSEL* vessel;
  OBJHANDLE vesselHandle;
  double errorAngle[3];     // rad: yaw, pitch, bank
  double effectiveness[3];  // rad/s^2 per unit thrust level: yaw, pitch, bank
  double thrustLevel[3];    // last commanded level 0..1: yaw, pitch, bank
  VECTOR3 lastAngularVel;   // rad/s, vessel frame
  bool bankControl;
  // The last "01" answer's tree, made on first use; a shared_ptr, whose
  // deleter is made with it, so that this header needs only the name.
  std::shared_ptr<BodyTreeCache> bodyTree;
  LinkOwner link;                      // the link of the running simulation, or none
  AttitudeHistory attitudeHistory;     // the attitude step's last measurement
  bool mainEngineByAutopilot = false;  // the autopilot last set the main engine running
  unsigned commandedGroups = 0;        // bit g: the autopilot holds group g of the bound vessel
  WarpMemory warpMemory;               // the pilot's factor and why the module changed it
  std::optional<ManeuverData> undirectedReported;  // the burn without a direction last logged
  std::list<ManeuverData> plan;
  std::list<std::string> targets;

 private:
  std::mutex storeMutex_;
};

// The single module object; set by its constructor, never cleared.
extern BurnwiseCore* coreInstance;
// Identifier of the registered MFD mode; stored and never read.
extern int mfdModeId;
// Step length of the previous pre-step that had a current maneuver, s.
extern double lastStepLength;
