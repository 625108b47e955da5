// Attitude half of the burn autopilot: error angles towards the current
// maneuver's thrust direction and a bang-bang law with braking on the
// host's attitude thruster groups.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "autopilot/AttitudeGroups.h"
#include "autopilot/AttitudeLimits.h"
#include "autopilot/Autopilot.h"
#include "autopilot/BurnFrame.h"
#include "core/IeeeDivision.h"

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

struct AxisGroups {
  THGROUP_TYPE raise;  // makes the error angle larger
  THGROUP_TYPE lower;  // makes it smaller
};
constexpr AxisGroups kGroups[3] = {{THGROUP_ATT_YAWLEFT, THGROUP_ATT_YAWRIGHT},     // yaw
                                   {THGROUP_ATT_PITCHUP, THGROUP_ATT_PITCHDOWN},    // pitch
                                   {THGROUP_ATT_BANKRIGHT, THGROUP_ATT_BANKLEFT}};  // bank

// A level for the host: NaN (0/0 with no effectiveness) fires nothing,
// anything above full thrust is full thrust.
double CapLevel(double x) { return x >= 0.0 ? std::min(1.0, x) : 0.0; }

// The difference of two angles in [-pi, pi], taken the short way round.
double ShortWay(double d) {
  if (d > kPi) return d - kTwoPi;
  if (d < -kPi) return d + kTwoPi;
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

// What one step measured: the error angles, their rates over the last
// step where it continues, and the vessel's turn.
struct Autopilot::StepMeasurement {
  StepAngles angles;
  std::optional<double> angleRate_rad_s[3];  // none where there is no difference over one step
  VECTOR3 omega_vessel{};                    // rad/s, vessel frame
  VECTOR3 alpha_vessel{};                    // rad/s^2, vessel frame, over the last step
  bool continues = false;                    // the measurement follows the last one directly
};

bool Autopilot::AttitudeMeasuredFor(const ManeuverData& maneuver) const {
  return attitudeHistory.measured && attitudeHistory.vessel == vessel &&
         SameManeuver(attitudeHistory.maneuver, maneuver);
}

void Autopilot::AttitudeStep(const ManeuverData& maneuver, double dt, double timeAcc,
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
  const StepMeasurement now = Measure(maneuver, dt, stepStart ? *stepStart : oapiGetSimTime());
  if (!autoAttitude) return;
  // The levels the acceleration answers to were held for the last step
  // only if this step continues it.
  if (now.continues) Learn(now);
  CommandAxes(now, dt, timeAcc);
}

Autopilot::StepMeasurement Autopilot::Measure(const ManeuverData& maneuver, double dt,
                                              double stepStart_s) {
  // The differences below are taken over the last step, whose length is
  // lastStepLength, and only when this measurement follows that one
  // directly: after a step without it (no maneuver, another vessel, a
  // jump in time) or for another maneuver they would span an unknown time
  // or compare different targets.
  StepMeasurement now;
  const double span_s = lastStepLength;
  now.continues =
      AttitudeMeasuredFor(maneuver) && span_s > 0.0 &&
      std::fabs(stepStart_s - attitudeHistory.nextStepTime) <= kStepJoinTolerance * (1.0 + span_s);

  VECTOR3 v_global{}, r_global{};  // m/s and m, relative to the body
  vessel->GetRelativeVel(maneuver.refBody, v_global);
  vessel->GetRelativePos(maneuver.refBody, r_global);
  MATRIX3 vesselToGlobal{};
  vessel->GetRotationMatrix(vesselToGlobal);
  now.angles = MeasureAngles(maneuver, v_global, r_global, vesselToGlobal);

  const double perSecond = 1.0 / span_s;
  for (int axis = 0; axis < 3; ++axis) {
    attitudeHistory.rateMeasured[axis] = false;
    if (!now.angles.angle[axis]) continue;
    if (now.continues && attitudeHistory.angleMeasured[axis]) {
      // The angles live in [-pi, pi]: one that crossed the end turned the
      // short way, not by almost a whole turn.
      now.angleRate_rad_s[axis] = ShortWay(*now.angles.angle[axis] - errorAngle[axis]) * perSecond;
      attitudeHistory.rateMeasured[axis] = true;
      attitudeHistory.angleRate[axis] = *now.angleRate_rad_s[axis];
    }
    errorAngle[axis] = *now.angles.angle[axis];
  }

  VECTOR3& omega = now.omega_vessel;
  vessel->GetAngularVel(omega);
  now.alpha_vessel = {(omega.x - lastAngularVel.x) * perSecond,
                      (omega.y - lastAngularVel.y) * perSecond,
                      (omega.z - lastAngularVel.z) * perSecond};
  lastAngularVel = omega;
  lastStepLength = dt;
  attitudeHistory.measured = true;
  for (int axis = 0; axis < 3; ++axis) {
    attitudeHistory.angleMeasured[axis] = now.angles.angle[axis].has_value();
  }
  attitudeHistory.nextStepTime = stepStart_s + dt;
  if (!now.continues) {
    attitudeHistory.vessel = vessel;
    attitudeHistory.maneuver = maneuver;
  }
  return now;
}

// Angular acceleration about the vessel axis each error angle turns
// about: yaw y, pitch x, bank z.
static void AxisComponents(const VECTOR3& v, double (&axis)[3]) {
  axis[kYaw] = v.y;
  axis[kPitch] = v.x;
  axis[kBank] = v.z;
}

void Autopilot::Learn(const StepMeasurement& now) {
  double axisAlpha_rad_s2[3];
  AxisComponents(now.alpha_vessel, axisAlpha_rad_s2);
  const VECTOR3& omega = now.omega_vessel;
  // A turning body changes its rates by itself: about a principal axis by
  // at most |omega|^2 (Euler's equations, as no moment of inertia exceeds
  // the sum of the other two). A step whose thrust was not expected to
  // do more than that (tiny levels over long steps while still turning)
  // says nothing honest about the thrusters.
  const double ownTurning_rad_s2 = omega.x * omega.x + omega.y * omega.y + omega.z * omega.z;
  for (int axis = 0; axis < 3; ++axis) {
    if (thrustLevel[axis] < kLearnLevel) continue;
    if (effectiveness[axis] * thrustLevel[axis] < ownTurning_rad_s2) continue;
    const double learnt_rad_s2 = std::fabs(axisAlpha_rad_s2[axis] / thrustLevel[axis]);
    if (!std::isfinite(learnt_rad_s2)) continue;
    effectiveness[axis] = learnt_rad_s2;
    // The levels answer to the group that fired: its direction.
    const int fired = attitudeHistory.fired[axis];
    if (fired != 0 && axisAlpha_rad_s2[axis] != 0.0) {
      attitudeHistory.lowerTurnSign[axis] = (axisAlpha_rad_s2[axis] > 0.0 ? 1 : -1) * fired;
    }
  }
}

void Autopilot::CommandAxes(const StepMeasurement& now, double dt, double timeAcc) {
  double axisOmega_rad_s[3];
  AxisComponents(now.omega_vessel, axisOmega_rad_s);
  const VECTOR3& omega = now.omega_vessel;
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
  const double rateLimit_rad_s = now.angles.frameTurnRate + kTopTurnRate / timeAcc;
  for (int axis = 0; axis < 3; ++axis) {
    if (axis == kBank && !bankControl) break;
    const AxisGroups& g = kGroups[axis];
    attitudeHistory.fired[axis] = 0;
    if (!now.angles.angle[axis] || !now.angleRate_rad_s[axis]) {
      // No angle (degenerate geometry) or no rate yet (the first step of
      // a measurement): hold the pair at 0 for this step.
      thrustLevel[axis] = 0.0;
      HoldPair(g.raise, g.lower);
      continue;
    }
    AxisControl control{g.raise, g.lower, effectiveness[axis], *now.angleRate_rad_s[axis],
                        *now.angles.angle[axis]};
    if (const int lowerTurnSign = attitudeHistory.lowerTurnSign[axis]; lowerTurnSign == 0) {
      // Which way the pair turns is not known yet: either may stop what
      // the vessel turns at (its rates about the three axes together, at
      // least |omega|), and give the rest.
      control.raiseTurn_rad_s = control.lowerTurn_rad_s =
          std::fabs(omega.x) + std::fabs(omega.y) + std::fabs(omega.z) + rateLimit_rad_s;
    } else {
      const double axisRate_rad_s = axisOmega_rad_s[axis];
      const double bound_rad_s = std::max(std::fabs(axisRate_rad_s), rateLimit_rad_s);
      // The rate about the axis after the lowering group gives x:
      // axisRate_rad_s + lowerTurnSign * x.
      control.lowerTurn_rad_s = lowerTurnSign * axisRate_rad_s >= 0.0
                                    ? bound_rad_s - std::fabs(axisRate_rad_s)
                                    : std::fabs(axisRate_rad_s) + bound_rad_s;
      control.raiseTurn_rad_s = lowerTurnSign * axisRate_rad_s <= 0.0
                                    ? bound_rad_s - std::fabs(axisRate_rad_s)
                                    : std::fabs(axisRate_rad_s) + bound_rad_s;
    }
    attitudeHistory.fired[axis] = ControlAxis(control, dt, timeAcc);
    thrustLevel[axis] = control.level;
  }
}

// An effectiveness of 0 (thrusters that turned nothing) and an angle of 0
// divide by zero: the infinities give full thrust, NaN none (CapLevel).
BURNWISE_IEEE_DIVISION int Autopilot::ControlAxis(AxisControl& axis, double dt, double timeAcc) {
  axis.level = 0.0;
  // Angular acceleration per unit level at time acceleration 1.
  const double perLevel_rad_s2 = axis.effectiveness_rad_s2;
  const double rate = axis.rate_rad_s;  // rad/s
  const double angle = axis.angle_rad;  // rad
  const bool usable = std::isfinite(perLevel_rad_s2) && std::isfinite(rate) &&
                      std::isfinite(angle) && std::isfinite(dt) && dt > 0.0 &&
                      std::isfinite(timeAcc) && timeAcc > 0.0;
  if (!usable) {
    HoldPair(axis.raiseGroup, axis.lowerGroup);
    return 0;
  }
  // Full thrust's angular acceleration as the error angles see it at this
  // time acceleration, rad/s^2 of simulation time.
  const double fullThrust_rad_s2 = perLevel_rad_s2 / timeAcc;
  const double topRate = kTopTurnRate / timeAcc;
  const double ahead_s = kStepsAhead * dt;
  bool lowering;  // the lowering group fires, not the raising one
  double wanted;
  const bool growing = (rate > 0.0 && angle > 0.0) || (rate < 0.0 && angle < 0.0);
  if (std::fabs(rate) > kRunawayPerStep / dt && growing) {
    // Running away: stop the growth first.
    wanted = std::min(std::fabs(rate) / ahead_s, 2.0 * std::fabs(angle) / (ahead_s * ahead_s)) /
             perLevel_rad_s2;
    lowering = angle >= 0.0;
  } else {
    // The deceleration that stops the rotation exactly at zero error.
    const double stopDecel_rad_s2 = std::fabs(rate * rate / (2.0 * angle));
    const double angleAhead = angle + ahead_s * rate;
    const bool brake = (stopDecel_rad_s2 > fullThrust_rad_s2 / 2.0 && !SameSide(rate, angle)) ||
                       !SameSide(angleAhead, angle);
    if (brake) {
      const double stopTime_s = std::fabs(rate) / stopDecel_rad_s2;
      const double deceleration = stopTime_s < dt ? std::fabs(rate) / dt : stopDecel_rad_s2;
      wanted = std::fabs(deceleration / perLevel_rad_s2);
      lowering = !(angle > 0.0);
    } else if (std::fabs(angle) > kAlignedAngle && std::fabs(rate) < topRate &&
               stopDecel_rad_s2 < fullThrust_rad_s2 / 4.0) {
      const double rateRoom_rad_s = std::max(topRate - std::fabs(rate), 0.0);
      wanted = std::min(rateRoom_rad_s / ahead_s, 2.0 * std::fabs(angle) / (ahead_s * ahead_s)) /
               perLevel_rad_s2;
      lowering = angle >= 0.0;
    } else {
      HoldPair(axis.raiseGroup, axis.lowerGroup);
      return 0;
    }
  }
  axis.level = CapLevel(wanted);
  // The level that would change the turn rate by more than allowed gets
  // what the allowance buys.
  const double allowed = lowering ? axis.lowerTurn_rad_s : axis.raiseTurn_rad_s;
  if (axis.level * perLevel_rad_s2 * dt > allowed) axis.level = allowed / (perLevel_rad_s2 * dt);
  const THGROUP_TYPE firing = lowering ? axis.lowerGroup : axis.raiseGroup;
  const THGROUP_TYPE idle = lowering ? axis.raiseGroup : axis.lowerGroup;
  CommandGroup(idle, 0.0);
  CommandGroup(firing, axis.level);
  return lowering ? 1 : -1;
}

void Autopilot::ToggleAutoAttitude() {
  autoAttitude = !autoAttitude;
  if (autoAttitude || vessel == nullptr) return;
  for (double& l : thrustLevel) l = 0.0;
  HoldAttitudeGroups();
  // Switched off, the autopilot no longer holds them: the pilot's from now.
  for (THGROUP_TYPE g : kAttitudeGroupList) commandedGroups &= ~(1u << g);
}
