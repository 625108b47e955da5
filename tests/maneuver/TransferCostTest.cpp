// The impulsive costs the transfer commands compare, against a worked
// example and the textbook's break-even radius ratios of the bi-elliptic
// transfer (11.94: never cheaper below; 15.58: cheaper through any higher
// apoapsis above).
#include <gtest/gtest.h>

#include "tools/client/ManeuverPlanner.h"

namespace burnwise::client {
namespace {

// Vallado, Example 6-1: from 191.34411 km to geostationary 35781.34857 km,
// 3.935224 km/s.
TEST(TransferCostTest, HohmannOfTheWorkedExample) {
  const double mu = 398600.4418, R = 6378.137;
  EXPECT_NEAR(HohmannDeltaV(mu, R + 191.34411, R + 35781.34857), 3.935224, 1e-6);
  EXPECT_NEAR(HohmannDeltaV(mu, R + 35781.34857, R + 191.34411), 3.935224, 1e-6);
}

TEST(TransferCostTest, BiellipticBreaksEvenWhereTheBookSays) {
  struct Case {
    double ratio, viaRatio;  // r2 / r1, rb / r2
    bool biellipticCheaper;
  };
  const Case cases[] = {
      {11.0, 1e6, false}, {11.0, 3.0, false}, {13.0, 1e6, true},
      {13.0, 1.1, false}, {16.0, 1.1, true},  {16.0, 3.0, true},
  };
  for (const Case& c : cases) {
    const double hohmann = HohmannDeltaV(1, 1, c.ratio);
    const double bi = BiellipticDeltaV(1, 1, c.ratio, c.ratio * c.viaRatio);
    EXPECT_EQ(bi < hohmann, c.biellipticCheaper) << c.ratio << " via " << c.viaRatio;
  }
  // Through an apoapsis at infinity the two cost the same at 11.94.
  EXPECT_NEAR(BiellipticDeltaV(1, 1, 11.94, 1e12), HohmannDeltaV(1, 1, 11.94), 1e-4);
  // Through the target orbit itself the bi-elliptic transfer is Hohmann's.
  EXPECT_NEAR(BiellipticDeltaV(1, 1, 5, 5), HohmannDeltaV(1, 1, 5), 1e-12);
}

}  // namespace
}  // namespace burnwise::client
