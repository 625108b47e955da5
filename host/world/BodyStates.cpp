/*
 * Works out the state of all bodies at one time and keeps recent results. ComputeBodyFrame adds
 * each orbiting body's relative state to its parent's, which must already be in the frame. The
 * cache stamps a slot from a running counter at each use, and both Seed and a miss in At overwrite
 * the slot Evictable picks.
 */
#include "host/world/BodyStates.h"

#include <cmath>

namespace simhost {

void ComputeBodyFrame(const std::vector<std::unique_ptr<Body>>& bodies, double mjd0, double simTime,
                      BodyFrame& out) {
  const size_t n = bodies.size();
  out.time = simTime;
  out.pos.resize(n);
  out.vel.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const Body& b = *bodies[k];
    const Body* parent = b.Parent();
    if (!parent) {
      out.pos[k] = b.FixedPos();
      out.vel[k] = b.FixedVel();
      continue;
    }
    Vec3 r, v;
    b.KeplerState((mjd0 - b.Orbit().epochMjd) * 86400.0 + simTime, r, v);
    const auto p = static_cast<size_t>(parent->Index());
    out.pos[k] = out.pos[p] + r;
    out.vel[k] = out.vel[p] + v;
  }
}

// An empty slot wins over a filled one; with all filled, the smallest stamp does.
int BodyFrameCache::Evictable() const {
  int s = 0;
  for (int k = 1; k < kSlots; ++k)
    if (!valid_[k] || (valid_[s] && used_[k] < used_[s])) s = k;
  return s;
}

// Frames are looked up by simTime alone, so one computed for another mjd0 would match wrongly if
// left valid.
void BodyFrameCache::Reset(double mjd0) {
  mjd0_ = mjd0;
  for (bool& v : valid_) v = false;
}

void BodyFrameCache::Seed(const BodyFrame& frame) {
  const int s = Evictable();
  frames_[s] = frame;
  valid_[s] = true;
  used_[s] = ++clock_;
}

const BodyFrame& BodyFrameCache::At(double simTime) {
  for (int s = 0; s < kSlots; ++s)
    if (valid_[s] && frames_[s].time == simTime) {
      used_[s] = ++clock_;
      return frames_[s];
    }
  const int s = Evictable();
  ComputeBodyFrame(bodies_, mjd0_, simTime, frames_[s]);
  valid_[s] = true;
  used_[s] = ++clock_;
  return frames_[s];
}

}  // namespace simhost
