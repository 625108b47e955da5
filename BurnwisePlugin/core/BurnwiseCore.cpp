#include "core/BurnwiseCore.h"

#include "core/Guarded.h"
#include "link/LinkServer.h"

BurnwiseCore* coreInstance = nullptr;

void LinkShutdown::operator()(LinkServer* link) const {
  link->Shutdown();
  delete link;
}

// The switches and the autopilot memory get their simulation-start values
// here too, so that a display or a scenario read before the first start
// never sees undefined values.
BurnwiseCore::BurnwiseCore(HINSTANCE hDLL)
    : oapi::Module(hDLL),
      autoBurn(false),
      autoAttitude(false),
      currentManeuver(nullptr),
      vessel(nullptr),
      vesselHandle(nullptr),
      errorAngle{0.0, 0.0, 0.0},
      effectiveness{1.0, 1.0, 1.0},
      thrustLevel{0.0, 0.0, 0.0},
      lastAngularVel{0.0, 0.0, 0.0},
      bankControl(true),
      link() {
  coreInstance = this;
}

BurnwiseCore::~BurnwiseCore() {
  // A link still running would go on using this object from its worker.
  link.reset();
  if (coreInstance == this) coreInstance = nullptr;
}

void BurnwiseCore::clbkSimulationStart(RenderMode) {
  Guarded("simulation start", [this] { OnSimulationStart(); });
}

void BurnwiseCore::clbkSimulationEnd() {
  Guarded("simulation end", [this] { OnSimulationEnd(); });
}

void BurnwiseCore::clbkPreStep(double simt, double simdt, double mjd) {
  Guarded("pre-step", [&] { OnPreStep(simt, simdt, mjd); });
}

void BurnwiseCore::clbkPostStep(double simt, double simdt, double mjd) {
  Guarded("post-step", [&] { OnPostStep(simt, simdt, mjd); });
}

void BurnwiseCore::clbkDeleteVessel(OBJHANDLE hVessel) {
  Guarded("vessel deletion", [&] { OnVesselDeleted(hVessel); });
}

void BurnwiseCore::OnSimulationStart() {
  // A run that ended without the end callback leaves its link behind; two
  // workers must never share this object.
  link.reset();
  link.reset(new LinkServer);
  // A link that fails to start has logged why; the simulation runs on.
  (void)link->Start();

  const auto lock = LockStore();
  ResetAutopilotMemory();
  bankControl = true;
  autoBurn = false;
  autoAttitude = false;
  currentManeuver = nullptr;
}

void BurnwiseCore::ResetAutopilotMemory() {
  for (int axis = 0; axis < 3; ++axis) {
    errorAngle[axis] = 0.0;
    effectiveness[axis] = 1.0;
    thrustLevel[axis] = 0.0;
  }
  lastAngularVel = {0.0, 0.0, 0.0};
  attitudeHistory = {};
  mainEngineByAutopilot = false;
  commandedGroups = 0;
  warpMemory = {};
  undirectedReported.reset();
}

void BurnwiseCore::OnSimulationEnd() {
  link.reset();
  {
    const auto lock = LockStore();
    ClearPlan();
    ClearTargets();
  }
  UnbindVessel();
}

void BurnwiseCore::OnPreStep(double simt, double simdt, double mjd) {
  if (vessel == nullptr) return;
  const auto lock = LockStore();
  // Autoburn switched off (by the MFD or otherwise) takes its engine along.
  if (!autoBurn) ReleaseMainEngine();
  ManeuverData* maneuver = SelectCurrentManeuver(mjd);
  if (maneuver == nullptr) {
    StopAutopilotThrust();
    return;
  }
  // One reading for the whole step: the step about to be taken runs at the
  // factor it began with, whatever LimitTimeAcceleration sets for the next.
  const double timeAcc = oapiGetTimeAcceleration();
  if (autoBurn) ControlMainEngine(*maneuver, mjd);
  // simt is the time at the end of the step about to be taken.
  AttitudeStep(*maneuver, simdt, timeAcc, simt - simdt);
  // After the attitude step: the turn's fit and the vessel lined up are
  // judged on this step's measurement, not the last one's.
  if (autoAttitude || autoBurn) LimitTimeAcceleration(*maneuver, mjd, timeAcc);
}

void BurnwiseCore::OnPostStep(double, double, double mjd) { ServePendingRequest(mjd); }

void BurnwiseCore::OnVesselDeleted(OBJHANDLE hVessel) {
  // With no vessel bound there is nothing to forget, even for an empty handle.
  if (vesselHandle == nullptr || hVessel != vesselHandle) return;
  // Told before it goes: whatever the autopilot left burning stops with it.
  ReleaseCommandedGroups();
  UnbindVessel();
  const auto lock = LockStore();
  ClearPlan();
}

void BurnwiseCore::BindVessel(VESSEL* v) {
  const OBJHANDLE handle = v != nullptr ? v->GetHandle() : nullptr;
  if (handle != vesselHandle) ReleaseCommandedGroups();
  vessel = v;
  vesselHandle = handle;
}

void BurnwiseCore::UnbindVessel() {
  vessel = nullptr;
  vesselHandle = nullptr;
}
