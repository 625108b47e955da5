/*
 * Answers the request the worker left pending, choosing the builder by its recorded kind. The
 * acquire load of state must come first: once it sees RequestPending, the worker's earlier write
 * of requestKind is visible, so a relaxed load suffices there.
 */
#include "protocol/ServePendingRequest.h"

#include "core/BurnwiseCore.h"
#include "export/BodyTree.h"
#include "export/VesselSnapshot.h"
#include "link/LinkServer.h"
#include "protocol/ExportAnswers.h"
#include "protocol/MessageCode.h"
#include "protocol/PlanMessages.h"
#include "protocol/TargetMessages.h"

void ServePendingRequest(BurnwiseCore& core, LinkServer& link, double mjd) {
  if (link.state.load(std::memory_order_acquire) != RequestPending) return;
  switch (link.requestKind.load(std::memory_order_relaxed)) {
    case CelestialBodies:
      AnswerCelestialBodies(core, link, mjd);
      break;
    case MessageCode::Vessel:
      AnswerVessel(core, link, mjd);
      break;
    case ManeuverPlan:
      AnswerPlan(core.store, link);
      break;
    case TargetList:
      AnswerTargets(core.store, link);
      break;
    default:
      break;
  }
}
