// Attitude half of the burn autopilot: error angles towards the current
// maneuver's thrust direction and a bang-bang law with braking on the
// host's attitude thruster groups.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "autopilot/AttitudeGroups.h"
#include "autopilot/AttitudeLimits.h"
#include "autopilot/BurnFrame.h"
#include "core/BurnwiseCore.h"
#include "core/IeeeDivision.h"

double lastStepLength = 1.0;

namespace {

// Below this level a step says nothing about how strongly an axis turns.
constexpr double kLearnLevel = 0.0001;
// An error that changes by less than this over a step is not running away, rad.
constexpr double kRunawayPerStep = 0.00001;
// The controller looks this many steps ahead, and sizes its pushes so that
// they take about as long.
constexpr double kStepsAhead = 5.0;
// A measurement continues the last one when the step begins within this
// share of the last step's length of where that step ended.
constexpr double kStepJoinTolerance = 1e-6;
constexpr double kHalfTurn = 3.141592653589793;
constexpr double kFullTurn = 6.283185307179586;

struct AxisGroups {
  THGROUP_TYPE first;   // makes the error angle grow
  THGROUP_TYPE second;  // makes it shrink
};
constexpr AxisGroups kGroups[3] = {{THGROUP_ATT_YAWLEFT, THGROUP_ATT_YAWRIGHT},     // yaw
                                   {THGROUP_ATT_PITCHUP, THGROUP_ATT_PITCHDOWN},    // pitch
                                   {THGROUP_ATT_BANKRIGHT, THGROUP_ATT_BANKLEFT}};  // bank

// A level for the host: NaN (0/0 with no effectiveness) fires nothing,
// anything above full thrust is full thrust.
double CapLevel(double x) { return x >= 0.0 ? std::min(1.0, x) : 0.0; }

// The difference of two angles in [-pi, pi], taken the short way round.
double ShortWay(double d) {
  if (d > kHalfTurn) return d - kFullTurn;
  if (d < -kHalfTurn) return d + kFullTurn;
  return d;
}

bool SameSide(double a, double b) { return (a >= 0.0) == (b >= 0.0); }

// The error angles of one step; an axis without a defined angle is left
// out of the step's control.
struct StepAngles {
  std::optional<double> angle[3];
  double frameTurnRate = 0.0;  // rad/s
};

StepAngles MeasureAngles(const ManeuverData& m, const VECTOR3& v_global, const VECTOR3& r_global,
                         const MATRIX3& vesselToGlobal) {
  StepAngles out;
  const auto frame = MakeBurnFrame(v_global, r_global);
  if (!frame) return out;
  out.frameTurnRate = frame->turnRate;
  // Without a direction (NaN or zero thrustDir) there is nothing to line up
  // with, the bank reference included.
  const auto dir_burn = BurnDirection(m.thrustDir);
  if (!dir_burn) return out;
  const auto target_vessel =
      UnitTarget(GlobalToVessel(vesselToGlobal, BurnToGlobal(*frame, *dir_burn)));
  if (!target_vessel) return out;
  const YawPitch yawPitch = YawPitchErrors(*target_vessel);
  out.angle[kYaw] = yawPitch.yaw;
  out.angle[kPitch] = yawPitch.pitch;
  const VECTOR3& reference_global =
      std::fabs(dir_burn->y) >= std::fabs(dir_burn->z) ? frame->normal : frame->prograde;
  out.angle[kBank] = BankError(GlobalToVessel(vesselToGlobal, reference_global));
  return out;
}

}  // namespace

bool BurnwiseCore::AttitudeMeasuredFor(const ManeuverData& maneuver) const {
  return attitudeHistory.measured && attitudeHistory.vessel == vessel &&
         SameManeuver(attitudeHistory.maneuver, maneuver);
}

void BurnwiseCore::AttitudeStep(const ManeuverData& maneuver, double dt, double timeAcc,
                                std::optional<double> stepStart) {
  // A maneuver without a known reference body has no burn frame: the step
  // is one without a current maneuver, and no host query gets an empty
  // handle.
  if (maneuver.refBody == nullptr) {
    attitudeHistory.measured = false;
    if (autoAttitude) HoldAttitudeGroups();
    return;
  }
  // Rates are differences over the step; a step of no length has none.
  if (!(dt > 0.0) || !std::isfinite(dt)) return;

  // The differences below are taken over the last step, whose length is
  // lastStepLength, and only when this measurement follows that one
  // directly: after a step without it (no maneuver, another vessel, a
  // jump in time) or for another maneuver they would span an unknown time
  // or compare different targets.
  const double start = stepStart ? *stepStart : oapiGetSimTime();
  const double span = lastStepLength;
  const bool continues =
      AttitudeMeasuredFor(maneuver) && span > 0.0 &&
      std::fabs(start - attitudeHistory.nextStepTime) <= kStepJoinTolerance * (1.0 + span);

  VECTOR3 v_global{}, r_global{};  // m/s and m, relative to the body
  vessel->GetRelativeVel(maneuver.refBody, v_global);
  vessel->GetRelativePos(maneuver.refBody, r_global);
  MATRIX3 vesselToGlobal{};
  vessel->GetRotationMatrix(vesselToGlobal);
  const StepAngles now = MeasureAngles(maneuver, v_global, r_global, vesselToGlobal);

  const double perSecond = 1.0 / span;
  std::optional<double> rate[3];  // rad/s; none where there is no difference over one step
  for (int axis = 0; axis < 3; ++axis) {
    attitudeHistory.rateMeasured[axis] = false;
    if (!now.angle[axis]) continue;
    if (continues && attitudeHistory.angleMeasured[axis]) {
      // The angles live in [-pi, pi]: one that crossed the end turned the
      // short way, not by almost a whole turn.
      rate[axis] = ShortWay(*now.angle[axis] - errorAngle[axis]) * perSecond;
      attitudeHistory.rateMeasured[axis] = true;
      attitudeHistory.angleRate[axis] = *rate[axis];
    }
    errorAngle[axis] = *now.angle[axis];
  }

  VECTOR3 omega_vessel{};  // rad/s
  vessel->GetAngularVel(omega_vessel);
  const VECTOR3 alpha_vessel{(omega_vessel.x - lastAngularVel.x) * perSecond,
                             (omega_vessel.y - lastAngularVel.y) * perSecond,
                             (omega_vessel.z - lastAngularVel.z) * perSecond};  // rad/s^2
  lastAngularVel = omega_vessel;
  lastStepLength = dt;
  attitudeHistory.measured = true;
  for (int axis = 0; axis < 3; ++axis) {
    attitudeHistory.angleMeasured[axis] = now.angle[axis].has_value();
  }
  attitudeHistory.nextStepTime = start + dt;
  if (!continues) {
    attitudeHistory.vessel = vessel;
    attitudeHistory.maneuver = maneuver;
  }

  if (!autoAttitude) return;

  // Angular acceleration and rate about the vessel axis each error angle
  // turns about: yaw y, pitch x, bank z. The levels the acceleration
  // answers to were held for the last step only if this step continues it.
  const double axisAlpha[3] = {alpha_vessel.y, alpha_vessel.x, alpha_vessel.z};
  const double axisOmega[3] = {omega_vessel.y, omega_vessel.x, omega_vessel.z};
  const double turning2 = omega_vessel.x * omega_vessel.x + omega_vessel.y * omega_vessel.y +
                          omega_vessel.z * omega_vessel.z;  // |omega|^2
  if (continues) {
    // A turning body changes its rates by itself: about a principal axis by
    // at most |omega|^2 (Euler's equations, as no moment of inertia exceeds
    // the sum of the other two). A step whose thrust was not expected to
    // do more than that (tiny levels over long steps while still turning)
    // says nothing honest about the thrusters.
    const double ownTurning = turning2;
    for (int axis = 0; axis < 3; ++axis) {
      if (thrustLevel[axis] < kLearnLevel) continue;
      if (effectiveness[axis] * thrustLevel[axis] < ownTurning) continue;
      const double k = std::fabs(axisAlpha[axis] / thrustLevel[axis]);
      if (!std::isfinite(k)) continue;
      effectiveness[axis] = k;
      // The levels answer to the group that fired: its direction.
      const int fired = attitudeHistory.fired[axis];
      if (fired != 0 && axisAlpha[axis] != 0.0) {
        attitudeHistory.secondTurns[axis] = (axisAlpha[axis] > 0.0 ? 1 : -1) * fired;
      }
    }
  }

  // The controller builds at most the top rate on top of following the
  // burn frame, which turns at the orbital rate. A step may stop whatever
  // the vessel turns at, but never spin an axis up beyond that, nor beyond
  // what it turns at already. This prevents spinning the vessel up on
  // commands sized from the error angles' rates, which can be far above the
  // vessel's own where the angles are badly conditioned (near the
  // directions where they are undefined, or with yaw, pitch and bank all
  // off at once): over a long step such a command tumbles the vessel, and
  // even at a steady warp 1 it turns faster than the top rate (a 53-degree
  // turn: 0.099 rad/s without the limit, 0.082 with it).
  const double enough = now.frameTurnRate + kTopTurnRate / timeAcc;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == kBank && !bankControl) break;
    const AxisGroups& g = kGroups[axis];
    attitudeHistory.fired[axis] = 0;
    if (!now.angle[axis] || !rate[axis]) {
      // No angle (degenerate geometry) or no rate yet (the first step of
      // a measurement): hold the pair at 0 for this step.
      thrustLevel[axis] = 0.0;
      HoldPair(g.first, g.second);
      continue;
    }
    // The largest change of turn rate about the axis each group may give, rad/s.
    double firstTurn, secondTurn;
    if (const int second = attitudeHistory.secondTurns[axis]; second == 0) {
      // Which way the pair turns is not known yet: either may stop what
      // the vessel turns at (its rates about the three axes together, at
      // least |omega|), and give the rest.
      firstTurn = secondTurn = std::fabs(omega_vessel.x) + std::fabs(omega_vessel.y) +
                               std::fabs(omega_vessel.z) + enough;
    } else {
      const double w = axisOmega[axis];
      const double bound = std::max(std::fabs(w), enough);
      // The rate about the axis after the second group gives x: w + second * x.
      secondTurn = second * w >= 0.0 ? bound - std::fabs(w) : std::fabs(w) + bound;
      firstTurn = second * w <= 0.0 ? bound - std::fabs(w) : std::fabs(w) + bound;
    }
    attitudeHistory.fired[axis] =
        ControlAxis(g.first, g.second, effectiveness[axis], *rate[axis], *now.angle[axis], dt,
                    timeAcc, thrustLevel[axis], firstTurn, secondTurn);
  }
}

// An effectiveness of 0 (thrusters that turned nothing) and an angle of 0
// divide by zero: the infinities give full thrust, NaN none (CapLevel).
BURNWISE_IEEE_DIVISION int BurnwiseCore::ControlAxis(THGROUP_TYPE firstGroup,
                                                     THGROUP_TYPE secondGroup, double k,
                                                     double rate, double angle, double dt,
                                                     double timeAcc, double& level,
                                                     double firstTurn, double secondTurn) {
  level = 0.0;
  const bool usable = std::isfinite(k) && std::isfinite(rate) && std::isfinite(angle) &&
                      std::isfinite(dt) && dt > 0.0 && std::isfinite(timeAcc) && timeAcc > 0.0;
  if (!usable) {
    HoldPair(firstGroup, secondGroup);
    return 0;
  }
  const double kf = k / timeAcc;
  const double topRate = kTopTurnRate / timeAcc;
  const double ahead = kStepsAhead * dt;  // s
  bool second;                            // which group fires
  double wanted;
  const bool growing = (rate > 0.0 && angle > 0.0) || (rate < 0.0 && angle < 0.0);
  if (std::fabs(rate) > kRunawayPerStep / dt && growing) {
    // Running away: stop the growth first.
    wanted = std::min(std::fabs(rate) / ahead, 2.0 * std::fabs(angle) / (ahead * ahead)) / k;
    second = angle >= 0.0;
  } else {
    // a: the deceleration that stops the rotation exactly at zero error.
    const double a = std::fabs(rate * rate / (2.0 * angle));
    const double angleAhead = angle + ahead * rate;
    const bool brake = (a > kf / 2.0 && !SameSide(rate, angle)) || !SameSide(angleAhead, angle);
    if (brake) {
      const double t = std::fabs(rate) / a;
      const double deceleration = t < dt ? std::fabs(rate) / dt : a;
      wanted = std::fabs(deceleration / k);
      second = !(angle > 0.0);
    } else if (std::fabs(angle) > kAlignedAngle && std::fabs(rate) < topRate && a < kf / 4.0) {
      const double e = std::max(topRate - std::fabs(rate), 0.0);
      wanted = std::min(e / ahead, 2.0 * std::fabs(angle) / (ahead * ahead)) / k;
      second = angle >= 0.0;
    } else {
      HoldPair(firstGroup, secondGroup);
      return 0;
    }
  }
  level = CapLevel(wanted);
  // The level that would change the turn rate by more than allowed gets
  // what the allowance buys.
  const double allowed = second ? secondTurn : firstTurn;
  if (level * k * dt > allowed) level = allowed / (k * dt);
  const THGROUP_TYPE firing = second ? secondGroup : firstGroup;
  const THGROUP_TYPE idle = second ? firstGroup : secondGroup;
  CommandGroup(idle, 0.0);
  CommandGroup(firing, level);
  return second ? 1 : -1;
}

void BurnwiseCore::ToggleAutoAttitude() {
  autoAttitude = !autoAttitude;
  if (autoAttitude || vessel == nullptr) return;
  for (double& l : thrustLevel) l = 0.0;
  HoldAttitudeGroups();
  // Switched off, the autopilot no longer holds them: the pilot's from now.
  for (THGROUP_TYPE g : kAttitudeGroupList) commandedGroups &= ~(1u << g);
}
