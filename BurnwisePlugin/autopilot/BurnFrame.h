// Geometry of the attitude controller: the burn frame built from a state
// relative to the reference body, and the three error angles. Every
// function reports an undefined result as std::nullopt, so the controller
// can leave an axis alone instead of steering on a value that is not a
// number.
#pragma once

#include <optional>

#include "host/api/HostTypes.h"

// Unit axes of the burn frame, global frame.
struct BurnFrame {
  VECTOR3 outward;   // x: in the orbit plane, away from the body
  VECTOR3 prograde;  // y: along the velocity relative to the body
  VECTOR3 normal;    // z: along velocity x position
  double turnRate;   // rad/s at which the frame turns: the orbital rate |v x r| / r^2
};

// The burn frame of relative velocity v (m/s) and position r (m), both
// global. None when v is zero or parallel to r (no orbit plane), or r too
// small to square.
std::optional<BurnFrame> MakeBurnFrame(const VECTOR3& v, const VECTOR3& r);

// thrustDir (burn frame) as a global direction; not normalised.
VECTOR3 BurnToGlobal(const BurnFrame& frame, const VECTOR3& thrustDir);

// R^T * g: a global vector in the vessel frame of rotation matrix R.
VECTOR3 GlobalToVessel(const MATRIX3& R, const VECTOR3& g);

// The target direction w (vessel frame, any length) as a unit vector;
// none when w is zero or not finite.
std::optional<VECTOR3> UnitTarget(const VECTOR3& w);

// Yaw and pitch error angles, rad, of the unit target u (vessel frame).
// Pitch is undefined when the target lies along the vessel's x axis.
struct YawPitch {
  std::optional<double> yaw, pitch;
};
YawPitch YawPitchErrors(const VECTOR3& u);

// Bank error, rad, of the reference b (vessel frame, any length);
// undefined when b lies along the vessel's z axis.
std::optional<double> BankError(const VECTOR3& b);
