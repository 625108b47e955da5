// The plan, the targets and the current-maneuver selection, shared by the
// simulation thread and the link worker under one lock.
#pragma once

#include <list>
#include <mutex>
#include <string>

#include "plan/ManeuverData.h"

class PlanStore {
 public:
  // Every whole use or replacement of the lists or of currentManeuver holds
  // this lock. The operations below expect the caller to hold it, except
  // the two uploads, which take it themselves: the link worker stores what
  // it has read whole, never halfway.
  [[nodiscard]] std::unique_lock<std::mutex> Lock();

  // The maneuver flown at mjd: the current one until its end has passed,
  // then the first record whose end is not past; nullptr for none.
  ManeuverData* SelectCurrentManeuver(double mjd);
  void ReplacePlan(const std::list<ManeuverData>& newPlan);
  void ClearPlan();
  void AppendManeuver(const ManeuverData& record);
  void ClearTargets();
  void AppendTarget(const std::string& name);

  // The uploads, under the lock: the plan replaced as a whole, the targets
  // by the names given (moved out of names).
  void TakeUploadedPlan(const std::list<ManeuverData>& newPlan);
  void TakeUploadedTargets(std::list<std::string>& names);

  std::list<ManeuverData> plan;  // in the order uploaded; a saved file holds this order
  std::list<std::string> targets;
  ManeuverData* currentManeuver = nullptr;  // a record of plan, or nullptr

 private:
  std::mutex mutex_;
};
