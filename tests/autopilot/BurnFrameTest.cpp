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

// Only the direction counts: a direction of any finite size, subnormal
// included, gives the unit target of its ordinary-sized self, and the
// vectors that point nowhere give none.
TEST(BurnFrame, ADirectionOfAnySizeHasItsUnitVector) {
  const VECTOR3 kDirection{0.6, -0.8, 0.0};
  for (const double size :
       {1e-320, 1e-300, 1e-170, 1e-160, 1e-100, 1.0, 1e100, 1e153, 1e155, 1e300, 1.3e308}) {
    const VECTOR3 scaled{kDirection.x * size, kDirection.y * size, kDirection.z * size};
    const auto unit = UnitTarget(scaled);
    ASSERT_TRUE(unit) << size;
    // A subnormal size keeps fewer digits of the components themselves.
    const double tolerance = size < 1e-307 ? 1e-3 : 1e-15;
    EXPECT_NEAR(unit->x, 0.6, tolerance) << size;
    EXPECT_NEAR(unit->y, -0.8, tolerance) << size;
    EXPECT_EQ(unit->z, 0.0) << size;
    const auto burn = BurnDirection(scaled);
    ASSERT_TRUE(burn) << size;
    EXPECT_TRUE(std::isfinite(burn->x * burn->x + burn->y * burn->y)) << size;
    EXPECT_NEAR(burn->x / burn->y, -0.75, 1e-3) << size;
  }
  const double inf = HUGE_VAL, nan = std::nan("");
  for (const VECTOR3& nowhere : {VECTOR3{0, 0, 0}, VECTOR3{-0.0, 0, 0}, VECTOR3{inf, 0, 0},
                                 VECTOR3{0, 1, nan}, VECTOR3{nan, nan, nan}}) {
    EXPECT_FALSE(UnitTarget(nowhere)) << nowhere.x << " " << nowhere.y << " " << nowhere.z;
    EXPECT_FALSE(BurnDirection(nowhere)) << nowhere.x << " " << nowhere.y << " " << nowhere.z;
  }
}

}  // namespace
