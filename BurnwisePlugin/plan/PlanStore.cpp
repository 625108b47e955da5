// The plan, the targets and the current-maneuver selection. Every operation
// here expects the caller to hold LockStore(): the link worker replaces the
// lists while the simulation thread reads them.
#include "core/BurnwiseCore.h"

std::unique_lock<std::mutex> BurnwiseCore::LockStore() {
  return std::unique_lock<std::mutex>(storeMutex_);
}

ManeuverData* BurnwiseCore::SelectCurrentManeuver(double mjd) {
  // Written as "not past the end" so that a comparison with NaN keeps the
  // record, as the selection has always done.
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

void BurnwiseCore::ReplacePlan(const std::list<ManeuverData>& newPlan) {
  // Copy first: a failed copy leaves the old plan whole, and replacing the
  // plan with itself keeps it.
  std::list<ManeuverData> copy(newPlan);
  plan.swap(copy);
  currentManeuver = nullptr;
}

void BurnwiseCore::ClearPlan() {
  plan.clear();
  currentManeuver = nullptr;
}

void BurnwiseCore::AppendManeuver(const ManeuverData& record) { plan.push_back(record); }

void BurnwiseCore::ClearTargets() { targets.clear(); }

void BurnwiseCore::AppendTarget(const std::string& name) { targets.push_back(name); }

void BurnwiseCore::TakeUploadedPlan(const std::list<ManeuverData>& newPlan) {
  const auto lock = LockStore();
  ReplacePlan(newPlan);
}

void BurnwiseCore::TakeUploadedTargets(std::list<std::string>& names) {
  const auto lock = LockStore();
  ClearTargets();
  // Moving the parsed nodes over cannot fail halfway, as copying could.
  targets.splice(targets.end(), names);
}
