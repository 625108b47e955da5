// Timing half of the burn autopilot: the main engine follows the current
// burn window, and time acceleration comes down in steps as the next
// event of the window nears.
#include "autopilot/AttitudeHold.h"
#include "core/BurnwiseCore.h"

namespace {

// Time to the next event below which the factor is capped, in days (10,
// 100, 1000 and 10000 s), and the cap.
struct WarpLimit {
  double withinDays;
  double maxFactor;
};
constexpr WarpLimit kWarpLimits[] = {{0.00011574074074074075, 1.0},
                                     {0.0011574074074074073, 10.0},
                                     {0.011574074074074073, 100.0},
                                     {0.11574074074074073, 1000.0}};

}  // namespace

void BurnwiseCore::StopAutopilotThrust() {
  if (autoBurn) vessel->SetThrusterGroupLevel(THGROUP_MAIN, 0.0);
  if (autoAttitude) HoldAttitudeGroups(*vessel);
}

void BurnwiseCore::LimitTimeAcceleration(const ManeuverData& maneuver, double mjd, double timeAcc) {
  // Without a reference body the maneuver is not flown, so it sets no pace.
  if (maneuver.refBody == nullptr) return;
  double nextEvent;
  if (mjd < maneuver.mjdStart) {
    nextEvent = maneuver.mjdStart;
  } else if (mjd < maneuver.mjdEnd) {
    nextEvent = maneuver.mjdEnd;
  } else {
    return;
  }
  for (const WarpLimit& limit : kWarpLimits) {
    if (mjd + limit.withinDays > nextEvent) {
      if (timeAcc > limit.maxFactor) {
        oapiSetTimeAcceleration(limit.maxFactor);
        return;
      }
    }
  }
}

void BurnwiseCore::ControlMainEngine(const ManeuverData& maneuver, double mjd) {
  // A burn without a reference body has no direction to burn in: the
  // engine stays off as in a step without a current maneuver.
  const bool inWindow =
      maneuver.refBody != nullptr && maneuver.mjdStart <= mjd && mjd <= maneuver.mjdEnd;
  vessel->SetThrusterGroupLevel(THGROUP_MAIN, inWindow ? 1.0 : 0.0);
}
