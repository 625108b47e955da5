/*
 * Answers the request pending on the link, if there is one, choosing the answer by requestKind.
 */
#include "core/BurnwiseCore.h"
#include "export/BodyTree.h"
#include "export/VesselSnapshot.h"
#include "link/LinkServer.h"
#include "link/PlanMessages.h"
#include "link/TargetMessages.h"

void BurnwiseCore::ServePendingRequest(double mjd) {
  // This acquire load pairs with the worker's release store of RequestPending, so the relaxed load
  // of requestKind is enough.
  if (link == nullptr || link->state.load(std::memory_order_acquire) != RequestPending) return;
  switch (link->requestKind.load(std::memory_order_relaxed)) {
    case CelestialBodies:
      AnswerCelestialBodies(*this, *link, mjd);
      break;
    case RequestKind::Vessel:
      AnswerVessel(*this, *link, mjd);
      break;
    case ManeuverPlan:
      AnswerPlan(*this, *link);
      break;
    case TargetList:
      AnswerTargets(*this, *link);
      break;
    default:
      break;
  }
}
