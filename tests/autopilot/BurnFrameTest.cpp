// The burn frame against what a circular orbit gives by hand, and the
// inputs that have no frame.
#include <gtest/gtest.h>

#include <cmath>

#include "BurnwisePlugin/autopilot/BurnFrame.h"

namespace {

TEST(BurnFrame, CircularOrbitTurnsAtItsOrbitalRate) {
  // Host frame: y is the pole, (x, z, y) right-handed; prograde orbit.
  const VECTOR3 r{7.0e6, 0.0, 0.0};
  const VECTOR3 v{0.0, 0.0, 7500.0};
  const auto f = MakeBurnFrame(v, r);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->turnRate, 7500.0 / 7.0e6);
  EXPECT_DOUBLE_EQ(f->prograde.z, 1.0);
  EXPECT_DOUBLE_EQ(f->outward.x, 1.0);
  EXPECT_DOUBLE_EQ(std::abs(f->normal.y), 1.0);
}

TEST(BurnFrame, InputsWithoutAnOrbitPlaneHaveNoFrame) {
  struct Case {
    const char* what;
    VECTOR3 v, r;
  };
  const Case kCases[] = {
      {"no velocity", {0, 0, 0}, {7e6, 0, 0}},
      {"velocity along the position", {10, 0, 0}, {7e6, 0, 0}},
      {"no position", {0, 0, 7500}, {0, 0, 0}},
      // Its square underflows to zero while v x r does not.
      {"a position too small to square", {0, 0, 7500}, {1e-170, 0, 0}},
  };
  for (const Case& c : kCases) {
    EXPECT_FALSE(MakeBurnFrame(c.v, c.r)) << c.what;
  }
}

}  // namespace
