#include "core/BurnwiseCore.h"

#include "border/Guarded.h"
#include "link/LinkServer.h"
#include "protocol/ServePendingRequest.h"

BurnwiseCore* coreInstance = nullptr;

void LinkShutdown::operator()(LinkServer* link) const {
  link->Shutdown();
  delete link;
}

// The switches and the autopilot memory have their simulation-start values
// from construction on, so that a display or a scenario read before the
// first start never sees undefined values.
BurnwiseCore::BurnwiseCore(HINSTANCE hDLL) : oapi::Module(hDLL) { coreInstance = this; }

BurnwiseCore::~BurnwiseCore() {
  // A link still running would go on using this object from its worker.
  link.reset();
  if (coreInstance == this) coreInstance = nullptr;
}

void BurnwiseCore::clbkSimulationStart(RenderMode) {
  Guarded(kModuleBorder, "simulation start", [this] { OnSimulationStart(); });
}

void BurnwiseCore::clbkSimulationEnd() {
  Guarded(kModuleBorder, "simulation end", [this] { OnSimulationEnd(); });
}

void BurnwiseCore::clbkPreStep(double simt, double simdt, double mjd) {
  Guarded(kModuleBorder, "pre-step", [&] { OnPreStep(simt, simdt, mjd); });
}

void BurnwiseCore::clbkPostStep(double simt, double simdt, double mjd) {
  Guarded(kModuleBorder, "post-step", [&] { OnPostStep(simt, simdt, mjd); });
}

void BurnwiseCore::clbkDeleteVessel(OBJHANDLE hVessel) {
  Guarded(kModuleBorder, "vessel deletion", [&] { OnVesselDeleted(hVessel); });
}

void BurnwiseCore::OnSimulationStart() {
  // A run that ended without the end callback leaves its link behind; two
  // workers must never share this object.
  link.reset();
  link.reset(new LinkServer(*this));
  // A link that fails to start has logged why; the simulation runs on.
  (void)link->Start();

  const auto lock = store.Lock();
  autopilot.Reset();
  autopilot.bankControl = true;
  autopilot.autoBurn = false;
  autopilot.autoAttitude = false;
  store.currentManeuver = nullptr;
}

void BurnwiseCore::OnSimulationEnd() {
  link.reset();
  {
    const auto lock = store.Lock();
    store.ClearPlan();
    store.ClearTargets();
  }
  UnbindVessel();
}

void BurnwiseCore::OnPreStep(double simt, double simdt, double mjd) {
  if (vessel == nullptr) return;
  const auto lock = store.Lock();
  // Autoburn switched off (by the MFD or otherwise) takes its engine along.
  if (!autopilot.autoBurn) autopilot.ReleaseMainEngine();
  ManeuverData* maneuver = store.SelectCurrentManeuver(mjd);
  if (maneuver == nullptr) {
    autopilot.StopAutopilotThrust();
    return;
  }
  // One reading for the whole step: the step about to be taken runs at the
  // factor it began with, whatever LimitTimeAcceleration sets for the next.
  const double timeAcc = oapiGetTimeAcceleration();
  if (autopilot.autoBurn) autopilot.ControlMainEngine(*maneuver, mjd);
  // simt is the time at the end of the step about to be taken.
  autopilot.AttitudeStep(*maneuver, simdt, timeAcc, simt - simdt);
  // After the attitude step: the turn's fit and the vessel lined up are
  // judged on this step's measurement, not the last one's.
  if (autopilot.autoAttitude || autopilot.autoBurn) {
    autopilot.LimitTimeAcceleration(*maneuver, mjd, timeAcc);
  }
}

void BurnwiseCore::OnPostStep(double, double, double mjd) { ServePendingRequest(mjd); }

void BurnwiseCore::ServePendingRequest(double mjd) {
  if (link != nullptr) ::ServePendingRequest(*this, *link, mjd);
}

void BurnwiseCore::OnVesselDeleted(OBJHANDLE hVessel) {
  // With no vessel bound there is nothing to forget, even for an empty handle.
  if (vesselHandle == nullptr || hVessel != vesselHandle) return;
  // Told before it goes: whatever the autopilot left burning stops with it.
  autopilot.ReleaseCommandedGroups();
  UnbindVessel();
  const auto lock = store.Lock();
  store.ClearPlan();
}

void BurnwiseCore::BindVessel(VESSEL* v) {
  const OBJHANDLE handle = v != nullptr ? v->GetHandle() : nullptr;
  if (handle != vesselHandle) autopilot.ReleaseCommandedGroups();
  vessel = v;
  vesselHandle = handle;
}

void BurnwiseCore::UnbindVessel() {
  vessel = nullptr;
  vesselHandle = nullptr;
}
