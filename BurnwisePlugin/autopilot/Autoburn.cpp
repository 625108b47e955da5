// Timing half of the burn autopilot: the main engine follows the current
// burn window, and time acceleration comes down in steps as the next
// event of the window nears, or while the vessel could not turn to the
// burn in time at the factor's rate limit; the pilot's factor comes back
// once the vessel is lined up.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "autopilot/AttitudeLimits.h"
#include "autopilot/BurnFrame.h"
#include "core/BurnwiseCore.h"
#include "core/HostText.h"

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
constexpr double kDegreesPerRadian = 57.29577951308232;

// Why the module changed the factor; the host's interface carries no
// reason, so the module's log line does.
constexpr char kWarpLine[] = "Burnwise: time acceleration %g -> %g: %s";
constexpr char kTurnReason[] = "turning %.0f deg needs %.0f s at warp %g";
constexpr char kTableReason[] = "the burn %s within %g s: at most warp %g";
constexpr char kBackReason[] = "lined up, back to the pilot's %g";
constexpr char kBackCappedReason[] =
    "lined up, back to %g, the most with the burn %s within %g s (the pilot's %g)";
constexpr char kStarts[] = "starts";
constexpr char kEnds[] = "ends";

// The clock's level for the next event of the window: the most factor, and
// the time to the event it applies within (s); none (HUGE_VAL) far ahead.
struct ClockLevel {
  double maxFactor = HUGE_VAL;
  double withinSeconds = 0.0;
};
ClockLevel ClockLevelFor(double mjd, double nextEvent) {
  // The levels are nested: the nearest one that applies is the tightest.
  for (const WarpLimit& limit : kWarpLimits) {
    if (mjd + limit.withinDays > nextEvent) {
      return {limit.maxFactor, std::round(limit.withinDays * kSecondsPerDay)};
    }
  }
  return {};
}

// The largest power of ten, at least 1, that is not above x.
double PowerOfTenBelow(double x) {
  if (!(x >= 10.0)) return 1.0;
  return std::pow(10.0, std::floor(std::log10(x)));
}

}  // namespace

void BurnwiseCore::StopAutopilotThrust() {
  if (autoBurn) {
    CommandGroup(THGROUP_MAIN, 0.0);
    mainEngineByAutopilot = false;
  }
  if (autoAttitude) HoldAttitudeGroups();
  // The steps without a maneuver break the chain of measurements.
  attitudeHistory.measured = false;
}

void BurnwiseCore::ReleaseMainEngine() {
  // Autoburn off: the main engine is the pilot's from now.
  commandedGroups &= ~(1u << THGROUP_MAIN);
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

bool BurnwiseCore::LinedUpFor(const ManeuverData& maneuver) const {
  if (!autoAttitude || !AttitudeMeasuredFor(maneuver)) return false;
  if (!(std::max(std::fabs(errorAngle[kYaw]), std::fabs(errorAngle[kPitch])) <= kAlignedAngle)) {
    return false;
  }
  // The nose turns (against the burn frame) slower than its thrusters can
  // stop within a step at the current factor (the one just measured). The
  // bank leaves the thrust direction alone: a vessel still rolling to its
  // bank is lined up for the burn.
  for (int axis : {kYaw, kPitch}) {
    if (!attitudeHistory.rateMeasured[axis]) return false;
    if (!(std::fabs(attitudeHistory.angleRate[axis]) <= effectiveness[axis] * lastStepLength)) {
      return false;
    }
  }
  return true;
}

void BurnwiseCore::SetWarp(double from, double to, const char* reason) {
  char line[300];
  std::snprintf(line, sizeof line, kWarpLine, from, to, reason);
  oapiWriteLog(line);
  oapiSetTimeAcceleration(to);
  // The host may round or bound the factor: what it holds now is the
  // module's, anything else later is the pilot's.
  warpMemory.setByModule = oapiGetTimeAcceleration();
}

void BurnwiseCore::LimitTimeAcceleration(const ManeuverData& maneuver, double mjd, double timeAcc) {
  // A factor the module did not leave is the pilot's: lowered for a turn
  // or not, it is what the module gives back to from now on.
  if (timeAcc != warpMemory.setByModule) {
    warpMemory = {timeAcc, 0.0, false};
  }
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
  const char* event = mjd < maneuver.mjdStart ? kStarts : kEnds;
  const ClockLevel clock = ClockLevelFor(mjd, nextEvent);
  const double turn = TurnLimitedFactor(maneuver, mjd);
  char reason[200];
  if (timeAcc > std::min(clock.maxFactor, turn)) {
    if (turn < clock.maxFactor) {
      const double angle = std::max(std::fabs(errorAngle[kYaw]), std::fabs(errorAngle[kPitch]));
      std::snprintf(reason, sizeof reason, kTurnReason, angle * kDegreesPerRadian,
                    angle * turn / kTopTurnRate, turn);
      warpMemory.loweredForTurn = true;
    } else {
      std::snprintf(reason, sizeof reason, kTableReason, event, clock.withinSeconds,
                    clock.maxFactor);
    }
    SetWarp(timeAcc, std::min(clock.maxFactor, turn), reason);
    return;
  }
  if (!warpMemory.loweredForTurn || !LinedUpFor(maneuver)) return;
  // Given back once: a lowering by the clock stays, as the window nears.
  warpMemory.loweredForTurn = false;
  const double back = std::min(warpMemory.pilotWarp, clock.maxFactor);
  if (!(back > timeAcc)) return;
  if (back < warpMemory.pilotWarp) {
    std::snprintf(reason, sizeof reason, kBackCappedReason, back, event, clock.withinSeconds,
                  warpMemory.pilotWarp);
  } else {
    std::snprintf(reason, sizeof reason, kBackReason, back);
  }
  SetWarp(timeAcc, back, reason);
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
      oapiWriteLog(HostText(kNoDirection));
    }
  }
  CommandGroup(THGROUP_MAIN, inWindow ? 1.0 : 0.0);
  mainEngineByAutopilot = inWindow;
}
