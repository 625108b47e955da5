#include "plan/PlanStore.h"

std::unique_lock<std::mutex> PlanStore::Lock() { return std::unique_lock<std::mutex>(mutex_); }

ManeuverData* PlanStore::SelectCurrentManeuver(double mjd) {
  // Written as "not past the end" so that a comparison with NaN keeps the
  // record: a maneuver being flown is not dropped over an end that is no
  // number.
  if (currentManeuver != nullptr && !(mjd > currentManeuver->mjdEnd)) return currentManeuver;
  currentManeuver = nullptr;
  for (ManeuverData& record : plan) {
    // Ordered comparison: a record whose end is NaN is passed over.
    if (mjd <= record.mjdEnd) {
      currentManeuver = &record;
      break;
    }
  }
  return currentManeuver;
}

void PlanStore::ReplacePlan(const std::list<ManeuverData>& newPlan) {
  // Copy first: a failed copy leaves the old plan whole, and replacing the
  // plan with itself keeps it.
  std::list<ManeuverData> copy(newPlan);
  plan.swap(copy);
  currentManeuver = nullptr;
}

void PlanStore::ClearPlan() {
  plan.clear();
  currentManeuver = nullptr;
}

void PlanStore::AppendManeuver(const ManeuverData& record) { plan.push_back(record); }

void PlanStore::ClearTargets() { targets.clear(); }

void PlanStore::AppendTarget(const std::string& name) { targets.push_back(name); }

void PlanStore::TakeUploadedPlan(const std::list<ManeuverData>& newPlan) {
  const auto lock = Lock();
  ReplacePlan(newPlan);
}

void PlanStore::TakeUploadedTargets(std::list<std::string>& names) {
  const auto lock = Lock();
  ClearTargets();
  // Moving the parsed nodes over cannot fail halfway, as copying could.
  targets.splice(targets.end(), names);
}
