// Advancing the world: bodies on their Kepler paths, each joined group of
// vessels as one rigid body (summed mass, combined inertia, all thrusters)
// under the gravity of every body.
#pragma once

#include <vector>

#include "host/world/BodyStates.h"
#include "host/world/Vec3.h"

namespace simhost {

class World;
class Vessel;

class Physics {
 public:
  // dt [s] of any length: it is split into sub-steps short against the
  // orbit about the gravity reference and the rotation rate.
  static void Step(World& world, double dt);

 private:
  static void Rebase(World& world, Vessel& lead);
  static int SubstepCount(const World& world, double dt);
  static void AdvanceGroup(const std::vector<double>& gm, BodyFrameCache& frames, Vessel& lead,
                           double ta, double tb);
};

}  // namespace simhost
