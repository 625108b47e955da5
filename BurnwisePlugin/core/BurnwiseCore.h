// The module object: owner of all state of module Burnwise that outlives a
// call, driven by the host's callbacks on the simulation thread.
#pragma once

#include <memory>

#include "autopilot/Autopilot.h"
#include "host/api/HostApi.h"
#include "plan/PlanStore.h"

struct LinkServer;

// The one way a link record goes: its worker is ended first
// (LinkServer::Shutdown), so that nothing uses the record afterwards.
struct LinkShutdown {
  void operator()(LinkServer* link) const;
};
using LinkOwner = std::unique_ptr<LinkServer, LinkShutdown>;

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

  // Answers a request that the link's worker has handed over, on the
  // simulation thread (protocol/ServePendingRequest.cpp).
  void ServePendingRequest(double mjd);

  // The module's parts. vessel comes before autopilot, which reads it.
  VESSEL* vessel = nullptr;          // the controlled vessel, or none
  OBJHANDLE vesselHandle = nullptr;  // its handle, kept to recognise it being deleted
  Autopilot autopilot{vessel};       // the switches and the memory of the burn autopilot
  PlanStore store;  // the plan, the targets and the selection, shared with the link worker
  LinkOwner link;   // the link of the running simulation, or none
  // The last "01" answer's tree, made on first use; a shared_ptr, whose
  // deleter is made with it, so that this header needs only the name.
  std::shared_ptr<BodyTreeCache> bodyTree;
};

// The single module object, for the host's display and scenario calls, which
// carry none; set by its constructor and cleared by its destructor.
extern BurnwiseCore* coreInstance;
// Identifier of the registered MFD mode; stored and never read.
extern int mfdModeId;
