// Lambert's problem against textbook worked examples, and each arc flown
// by numerical integration from r1 must arrive at r2.
#include <gtest/gtest.h>

#include "tests/orbit/Integrator.h"
#include "tools/orbit/Lambert.h"

namespace burnwise::orbit {
namespace {

using test::kEarthMuKm;
using test::SourceName;

struct LambertCase {
  const char* source;
  Vec3 r1, r2;
  double seconds;
  Vec3 v1, v2;
  double tol;  // km/s, the digits the book gives
};

void PrintTo(const LambertCase& c, std::ostream* os) { *os << c.source; }

class LambertTest : public ::testing::TestWithParam<LambertCase> {};

TEST_P(LambertTest, MatchesTheWorkedExampleAndArrives) {
  const LambertCase& c = GetParam();
  const auto arc = SolveLambert(c.r1, c.r2, c.seconds, kEarthMuKm);
  ASSERT_TRUE(arc);
  EXPECT_LT(Norm(arc->v1 - c.v1), c.tol) << arc->v1.x << " " << arc->v1.y << " " << arc->v1.z;
  EXPECT_LT(Norm(arc->v2 - c.v2), c.tol) << arc->v2.x << " " << arc->v2.y << " " << arc->v2.z;
  const State flown = test::Integrate({c.r1, arc->v1}, kEarthMuKm, c.seconds, 0.5);
  EXPECT_LT(Norm(flown.r - c.r2), 1e-3);
  EXPECT_LT(Norm(flown.v - arc->v2), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Textbooks, LambertTest,
                         ::testing::Values(
                             // Curtis, Example 5.2: one hour.
                             LambertCase{"curtis-5.2",
                                         {5000, 10000, 2100},
                                         {-14600, 2500, 7000},
                                         3600,
                                         {-5.9925, 1.9254, 3.2456},
                                         {-3.3125, -4.1966, -0.38529},
                                         2e-4},
                             // Vallado, Example 7-5: 76 minutes.
                             LambertCase{"vallado-7-5",
                                         {15945.34, 0, 0},
                                         {12214.83899, 10249.46731, 0},
                                         76 * 60,
                                         {2.058913, 2.915965, 0},
                                         {-3.451565, 0.910315, 0},
                                         2e-5}),
                         [](const ::testing::TestParamInfo<LambertCase>& info) {
                           return SourceName(info.param.source);
                         });

// The long way round and a fast (hyperbolic) arc have no book figure here:
// the integration alone judges them.
TEST(LambertArcTest, LongWayAndFastArcsArrive) {
  const Vec3 r1{7000, 0, 0};
  struct Case {
    Vec3 r2;
    double seconds;
  };
  for (const auto& [r2, seconds] : {Case{{-2000, -7500, 0}, 5000}, Case{{0, 8000, 0}, 600}}) {
    const auto arc = SolveLambert(r1, r2, seconds, kEarthMuKm);
    ASSERT_TRUE(arc) << seconds;
    EXPECT_GT(Cross(r1, arc->v1).z, 0) << seconds;  // prograde, the long way for the first
    const State flown = test::Integrate({r1, arc->v1}, kEarthMuKm, seconds, 0.25);
    EXPECT_LT(Norm(flown.r - r2), 1e-3) << seconds;
  }
}

TEST(LambertArcTest, NoPlaneNoArc) {
  EXPECT_FALSE(SolveLambert({7000, 0, 0}, {-8000, 0, 0}, 3000, kEarthMuKm));
  EXPECT_FALSE(SolveLambert({7000, 0, 0}, {8000, 0, 0}, 3000, kEarthMuKm));
  EXPECT_FALSE(SolveLambert({7000, 0, 0}, {0, 8000, 0}, 0, kEarthMuKm));
}

}  // namespace
}  // namespace burnwise::orbit
