// Positions and velocities of all bodies at one time. The
// world computes them once per time it needs (step start, middle and end)
// and every vessel reads the same frame.
#pragma once

#include <memory>
#include <vector>

#include "host/world/Body.h"
#include "host/world/Vec3.h"

namespace simhost {

struct BodyFrame {
  double time = 0;  //!< [s] world time
  std::vector<Vec3> pos, vel;
};

// Bodies in creation order (parents before children); the time is simTime
// seconds after MJD mjd0.
void ComputeBodyFrame(const std::vector<std::unique_ptr<Body>>& bodies, double mjd0, double simTime,
                      BodyFrame& out);

// Remembers the last few frames so stages of one step share them. Evicts the
// least recently used, so the (up to three) frames one integration stage
// holds stay valid while it asks for them.
class BodyFrameCache {
 public:
  explicit BodyFrameCache(const std::vector<std::unique_ptr<Body>>& bodies, double mjd0)
      : bodies_(bodies), mjd0_(mjd0) {}
  const BodyFrame& At(double simTime);
  void Seed(const BodyFrame& frame);
  // Forgets every frame (the clock's origin moved or bodies changed) but
  // keeps the memory for the next step.
  void Reset(double mjd0);

 private:
  static constexpr int kSlots = 4;
  const std::vector<std::unique_ptr<Body>>& bodies_;
  double mjd0_;
  BodyFrame frames_[kSlots];
  bool valid_[kSlots] = {};
  unsigned long used_[kSlots] = {};
  unsigned long clock_ = 0;
  int Evictable() const;
};

}  // namespace simhost
