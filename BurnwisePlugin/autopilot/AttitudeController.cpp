// Attitude half of the burn autopilot: error angles towards the current
// maneuver's thrust direction and a bang-bang law with braking on the
// host's attitude thruster groups.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "autopilot/AttitudeHold.h"
#include "autopilot/BurnFrame.h"
#include "core/BurnwiseCore.h"
#include "core/IeeeDivision.h"

double lastStepLength = 1.0;

namespace {

// Below this level a step says nothing about how strongly an axis turns.
constexpr double kLearnLevel = 0.0001;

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

bool SameSide(double a, double b) { return (a >= 0.0) == (b >= 0.0); }

// The error angles of one step; an axis without a defined angle is left
// out of the step's control.
struct StepAngles {
  std::optional<double> angle[3];
};

StepAngles MeasureAngles(const ManeuverData& m, const VECTOR3& v, const VECTOR3& r,
                         const MATRIX3& R) {
  StepAngles out;
  const auto frame = MakeBurnFrame(v, r);
  if (!frame) return out;
  const auto u = UnitTarget(GlobalToVessel(R, BurnToGlobal(*frame, m.thrustDir)));
  // Without a target direction (NaN or zero thrustDir) there is nothing to
  // line up with, the bank reference included.
  if (!u) return out;
  out.angle[kYaw] = YawError(*u);
  out.angle[kPitch] = PitchError(*u);
  const VECTOR3& reference =
      std::fabs(m.thrustDir.y) >= std::fabs(m.thrustDir.z) ? frame->normal : frame->prograde;
  out.angle[kBank] = BankError(GlobalToVessel(R, reference));
  return out;
}

}  // namespace

void BurnwiseCore::AttitudeStep(const ManeuverData& maneuver, double dt, double timeAcc) {
  // A maneuver without a known reference body has no burn frame: the step
  // is one without a current maneuver, and no host query gets an empty
  // handle.
  if (maneuver.refBody == nullptr) {
    if (autoAttitude) HoldAttitudeGroups(*vessel);
    return;
  }
  // Rates are differences over the step; a step of no length has none.
  if (!(dt > 0.0) || !std::isfinite(dt)) return;

  VECTOR3 v{}, r{};  // m/s and m, global frame, relative to the body
  vessel->GetRelativeVel(maneuver.refBody, v);
  vessel->GetRelativePos(maneuver.refBody, r);
  MATRIX3 R{};  // vessel frame to global frame
  vessel->GetRotationMatrix(R);
  const StepAngles now = MeasureAngles(maneuver, v, r, R);

  // Yaw's rate is taken over this step's length, pitch's and bank's over
  // the previous step's.
  const double rateStep[3] = {dt, lastStepLength, lastStepLength};
  double rate[3] = {0.0, 0.0, 0.0};
  for (int axis = 0; axis < 3; ++axis) {
    if (!now.angle[axis]) continue;
    rate[axis] = (*now.angle[axis] - errorAngle[axis]) / rateStep[axis];
    errorAngle[axis] = *now.angle[axis];
  }

  VECTOR3 omega{};  // rad/s, vessel frame
  vessel->GetAngularVel(omega);
  const VECTOR3 alpha{(omega.x - lastAngularVel.x) / dt, (omega.y - lastAngularVel.y) / dt,
                      (omega.z - lastAngularVel.z) / dt};  // rad/s^2
  lastAngularVel = omega;
  lastStepLength = dt;

  if (!autoAttitude) return;

  // Angular acceleration per axis: yaw turns about y, pitch about x, bank about z.
  const double axisAlpha[3] = {alpha.y, alpha.x, alpha.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (thrustLevel[axis] < kLearnLevel) continue;
    const double k = std::fabs(axisAlpha[axis] / thrustLevel[axis]);
    if (std::isfinite(k)) effectiveness[axis] = k;
  }

  for (int axis = 0; axis < 3; ++axis) {
    if (axis == kBank && !bankControl) break;
    const AxisGroups& g = kGroups[axis];
    if (now.angle[axis]) {
      ControlAxis(g.first, g.second, effectiveness[axis], rate[axis], *now.angle[axis], dt, timeAcc,
                  thrustLevel[axis]);
    } else {
      // Undefined angle this step (degenerate geometry): hold the pair at 0.
      thrustLevel[axis] = 0.0;
      vessel->SetThrusterGroupLevel(g.first, 0.0);
      vessel->SetThrusterGroupLevel(g.second, 0.0);
    }
  }
}

// An effectiveness of 0 (thrusters that turned nothing) and an angle of 0
// divide by zero: the infinities give full thrust, NaN none (CapLevel).
BURNWISE_IEEE_DIVISION void BurnwiseCore::ControlAxis(THGROUP_TYPE firstGroup,
                                                      THGROUP_TYPE secondGroup, double k,
                                                      double rate, double angle, double dt,
                                                      double timeAcc, double& level) {
  level = 0.0;
  const bool usable = std::isfinite(k) && std::isfinite(rate) && std::isfinite(angle) &&
                      std::isfinite(dt) && dt > 0.0 && std::isfinite(timeAcc) && timeAcc > 0.0;
  if (!usable) {
    vessel->SetThrusterGroupLevel(firstGroup, 0.0);
    vessel->SetThrusterGroupLevel(secondGroup, 0.0);
    return;
  }
  const double kf = k / timeAcc;
  const double fiveSteps = 5.0 * dt;
  THGROUP_TYPE firing;
  const bool growing = (rate > 0.0 && angle > 0.0) || (rate < 0.0 && angle < 0.0);
  if (std::fabs(rate) > 0.00001 / dt && growing) {
    // Running away: stop the growth first.
    level = CapLevel(
        std::min(std::fabs(rate) / fiveSteps, 2.0 * std::fabs(angle) / (fiveSteps * fiveSteps)) /
        k);
    firing = angle >= 0.0 ? secondGroup : firstGroup;
  } else {
    // a: the deceleration that stops the rotation exactly at zero error.
    const double a = std::fabs(rate * rate / (2.0 * angle));
    const double ahead = angle + fiveSteps * rate;
    const bool brake = (a > kf / 2.0 && !SameSide(rate, angle)) || !SameSide(ahead, angle);
    if (brake) {
      const double t = std::fabs(rate) / a;
      const double deceleration = t < dt ? std::fabs(rate) / dt : a;
      level = CapLevel(std::fabs(deceleration / k));
      firing = angle > 0.0 ? firstGroup : secondGroup;
    } else if (std::fabs(angle) > 0.00017 && std::fabs(rate) < 0.05 / timeAcc && a < kf / 4.0) {
      const double e = std::max(0.05 / timeAcc - std::fabs(rate), 0.0);
      level =
          CapLevel(std::min(e / fiveSteps, 2.0 * std::fabs(angle) / (fiveSteps * fiveSteps)) / k);
      firing = angle >= 0.0 ? secondGroup : firstGroup;
    } else {
      vessel->SetThrusterGroupLevel(firstGroup, 0.0);
      vessel->SetThrusterGroupLevel(secondGroup, 0.0);
      return;
    }
  }
  const THGROUP_TYPE idle = firing == firstGroup ? secondGroup : firstGroup;
  vessel->SetThrusterGroupLevel(idle, 0.0);
  vessel->SetThrusterGroupLevel(firing, level);
}

void BurnwiseCore::ToggleAutoAttitude() {
  autoAttitude = !autoAttitude;
  if (autoAttitude || vessel == nullptr) return;
  for (double& l : thrustLevel) l = 0.0;
  for (THGROUP_TYPE g : {THGROUP_ATT_YAWRIGHT, THGROUP_ATT_YAWLEFT, THGROUP_ATT_PITCHDOWN,
                         THGROUP_ATT_PITCHUP, THGROUP_ATT_BANKLEFT, THGROUP_ATT_BANKRIGHT}) {
    vessel->SetThrusterGroupLevel(g, 0.0);
  }
}
