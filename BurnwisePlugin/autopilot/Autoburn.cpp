// Timing half of the burn autopilot: the main engine follows the current
// burn window, and time acceleration comes down in steps as the next
// event of the window nears, or while the vessel could not turn to the
// burn in time at the factor's rate limit.
#include <algorithm>
#include <cmath>

#include "autopilot/AttitudeHold.h"
#include "autopilot/AttitudeLimits.h"
#include "autopilot/BurnFrame.h"
#include "core/BurnwiseCore.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr char kNoDirection[] =
    "Burnwise Error: main engine kept off: the maneuver's thrustDir has no direction";

// Times to the next event, in days, below which the factor is capped.
constexpr double kTenSecondsInDays = 0.00011574074074074075;
constexpr double kHundredSecondsInDays = 0.0011574074074074073;
constexpr double kThousandSecondsInDays = 0.011574074074074073;
// One unit in the last place below 10000 / 86400, as it has always been compared.
constexpr double kTenThousandSecondsInDays = 0.11574074074074073;

struct WarpLimit {
  double withinDays;
  double maxFactor;
};
constexpr WarpLimit kWarpLimits[] = {{kTenSecondsInDays, 1.0},
                                     {kHundredSecondsInDays, 10.0},
                                     {kThousandSecondsInDays, 100.0},
                                     {kTenThousandSecondsInDays, 1000.0}};

// The turn to the burn direction should take at most this share of the
// time left before the window, at the rate limit of the factor.
constexpr double kTurnTimeShare = 0.5;

// The largest power of ten, at least 1, that is not above x.
double PowerOfTenBelow(double x) {
  if (!(x >= 10.0)) return 1.0;
  return std::pow(10.0, std::floor(std::log10(x)));
}

}  // namespace

void BurnwiseCore::StopAutopilotThrust() {
  if (autoBurn) {
    vessel->SetThrusterGroupLevel(THGROUP_MAIN, 0.0);
    mainEngineByAutopilot = false;
  }
  if (autoAttitude) HoldAttitudeGroups(*vessel);
  // The steps without a maneuver break the chain of measurements.
  attitudeHistory.measured = false;
}

void BurnwiseCore::ReleaseMainEngine() {
  if (!mainEngineByAutopilot) return;
  mainEngineByAutopilot = false;
  if (vessel != nullptr) vessel->SetThrusterGroupLevel(THGROUP_MAIN, 0.0);
}

double BurnwiseCore::TurnLimitedFactor(const ManeuverData& maneuver, double mjd) const {
  if (!autoAttitude || !(mjd < maneuver.mjdStart) || !AttitudeMeasuredFor(maneuver)) {
    return HUGE_VAL;
  }
  const double turn = std::max(std::fabs(errorAngle[kYaw]), std::fabs(errorAngle[kPitch]));
  if (!(turn > kAlignedAngle)) return HUGE_VAL;
  // At factor f the controller turns at most kTopTurnRate / f.
  const double secondsLeft = (maneuver.mjdStart - mjd) * kSecondsPerDay;
  return PowerOfTenBelow(kTopTurnRate * kTurnTimeShare * secondsLeft / turn);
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
  // The levels are nested: the nearest one that applies is the tightest.
  double allowed = HUGE_VAL;
  for (const WarpLimit& limit : kWarpLimits) {
    if (mjd + limit.withinDays > nextEvent) {
      allowed = limit.maxFactor;
      break;
    }
  }
  allowed = std::min(allowed, TurnLimitedFactor(maneuver, mjd));
  if (timeAcc > allowed) oapiSetTimeAcceleration(allowed);
}

void BurnwiseCore::ControlMainEngine(const ManeuverData& maneuver, double mjd) {
  // A burn without a reference body, or with a thrustDir that points
  // nowhere, has no direction to burn in: the engine stays off as in a
  // step without a current maneuver.
  bool inWindow = maneuver.refBody != nullptr && maneuver.mjdStart <= mjd && mjd <= maneuver.mjdEnd;
  if (inWindow && !BurnDirection(maneuver.thrustDir)) {
    inWindow = false;
    if (!undirectedReported || !SameManeuver(*undirectedReported, maneuver)) {
      undirectedReported = maneuver;
      oapiWriteLog(kNoDirection);
    }
  }
  vessel->SetThrusterGroupLevel(THGROUP_MAIN, inWindow ? 1.0 : 0.0);
  mainEngineByAutopilot = inWindow;
}
