// Celestial bodies: each fixed in the global frame or on a Kepler orbit about
// a parent listed before it.
#pragma once

#include <string>
#include <vector>

#include "host/world/Object.h"
#include "host/world/Vec3.h"

namespace simhost {

// Gravitational constant of the host. [m^3 kg^-1 s^-2]
inline constexpr double kGravitationalConstant = 6.67259e-11;

// Kepler elements relative to the host's ecliptic (the global x-z plane; the
// node is measured from +x towards +z, so orbits with i < 90 deg run
// prograde, counter-clockwise seen from +y). Angles [rad], a [m].
struct KeplerElements {
  double a = 0;
  double e = 0;
  double i = 0;
  double lan = 0;          // longitude of the ascending node
  double argPeri = 0;      // argument of periapsis
  double meanAnomaly = 0;  // at epochMjd
  double epochMjd = 51544.5;
};

struct BodyDef {
  std::string name;
  double mass = 0;    //!< [kg]
  double radius = 0;  //!< [m]
  // Without a parent the body is fixed at pos (velocity reported as vel).
  const class Body* parent = nullptr;
  Vec3 pos, vel;
  KeplerElements orbit;  // about parent
};

class Body final : public Object {
 public:
  double Mass() const override { return mass_; }
  double Radius() const override { return radius_; }
  Vec3 GlobalPos() const override { return pos_; }
  Vec3 GlobalVel() const override { return vel_; }
  // Acceleration of this body along its path (the second derivative of its
  // Kepler motion, summed up the parent chain). [m/s^2]

  int Index() const { return index_; }
  const Body* Parent() const { return parent_; }
  // The bodies whose parent this is, in list order.
  const std::vector<const Body*>& Satellites() const { return satellites_; }
  const KeplerElements& Orbit() const { return orbit_; }
  // State of a body without parent: position held, velocity as given.
  const Vec3& FixedPos() const { return fixedPos_; }
  const Vec3& FixedVel() const { return fixedVel_; }
  double Mu() const { return kGravitationalConstant * mass_; }  //!< [m^3/s^2]
  // mu of the orbit about the parent: G (M_parent + m). [m^3/s^2]
  double OrbitMu() const;

  // State relative to the parent at a time (seconds after the orbit's
  // epoch) from the elements alone. [m], [m/s]
  void KeplerState(double secondsFromEpoch, Vec3& pos, Vec3& vel) const;

 private:
  friend class World;
  Body(int index, const BodyDef& def);

  int index_;
  double mass_, radius_;
  const Body* parent_;
  std::vector<const Body*> satellites_;
  Vec3 fixedPos_, fixedVel_;
  KeplerElements orbit_;
  // Perifocal axes in the global frame and mean motion, fixed at creation.
  Vec3 p_, q_;
  double n_ = 0;
  // Cached state at the world's current time.
  Vec3 pos_, vel_;
};

}  // namespace simhost
