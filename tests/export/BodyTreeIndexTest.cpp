// The sphere index against a look at every sphere: every sphere that holds
// a point is among its candidates, also after the spheres have moved, grown
// or become non-finite, as the kept body tree moves them between answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "export/BodyTreeIndex.h"

namespace {

struct Sphere {
  VECTOR3 centre;
  double radius;
};

double Distance(const VECTOR3& a, const VECTOR3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

// Spheres of every size from metres to light hours, anywhere within 1e13 m.
Sphere RandomSphere(std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0), size(0.0, 12.0);
  const double spread = std::pow(10.0, 8.0 + 5.0 * (unit(random) + 1.0) / 2.0);
  return {{spread * unit(random), spread * unit(random), spread * unit(random)},
          std::pow(10.0, size(random))};
}

// Points inside, on the rim of and near the spheres, and anywhere.
VECTOR3 ProbeNear(const std::vector<Sphere>& spheres, std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const Sphere& s =
      spheres[std::uniform_int_distribution<std::size_t>(0, spheres.size() - 1)(random)];
  const double reach = s.radius * (1.0 + 0.2 * unit(random));
  VECTOR3 d{unit(random), unit(random), unit(random)};
  const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return {s.centre.x + reach * d.x / n, s.centre.y + reach * d.y / n, s.centre.z + reach * d.z / n};
}

// Every sphere below `below` that holds the point is a candidate; the
// candidates are below `below`, descending and without repeats.
void ExpectComplete(SphereIndex& index, const std::vector<Sphere>& spheres, const VECTOR3& point,
                    std::int32_t below) {
  const std::vector<std::int32_t> found = index.Candidates(point, below);
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end(), std::greater<>()));
  EXPECT_EQ(found.end(), std::adjacent_find(found.begin(), found.end()));
  EXPECT_TRUE(std::all_of(found.begin(), found.end(), [&](std::int32_t id) { return id < below; }));
  for (std::int32_t id = 0; id < below; ++id) {
    const Sphere& s = spheres[static_cast<std::size_t>(id)];
    if (!(Distance(point, s.centre) <= s.radius)) continue;
    EXPECT_NE(found.end(), std::find(found.begin(), found.end(), id))
        << "sphere " << id << " holds the point but is no candidate";
  }
}

struct MoveCase {
  const char* label;
  double room;
  double step;  // share of its radius each sphere moves by between rounds
  double grow;  // factor on the radius between rounds
};

TEST(SphereIndex, EverySphereThatHoldsAPointIsACandidateAsTheSpheresMove) {
  for (const MoveCase c : {MoveCase{"kept, small moves", 0.125, 0.01, 1.0},
                           MoveCase{"kept, moves beyond the room", 0.125, 0.5, 1.0},
                           MoveCase{"kept, growing", 0.125, 0.0, 1.3},
                           MoveCase{"kept, shrinking and moving", 0.125, 0.3, 0.8},
                           MoveCase{"no room", 0.0, 0.05, 1.01}}) {
    SCOPED_TRACE(c.label);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<Sphere> spheres;
    for (int i = 0; i < 400; ++i) spheres.push_back(RandomSphere(random));
    SphereIndex index(1e-6, spheres.size(), c.room);
    for (std::size_t i = 0; i < spheres.size(); ++i) {
      index.Insert(static_cast<std::int32_t>(i), spheres[i].centre, spheres[i].radius);
    }
    // Enough rounds that old cells pile up and the index is compacted.
    for (int round = 0; round < 12; ++round) {
      for (int k = 0; k < 300; ++k) {
        const auto below = std::uniform_int_distribution<std::int32_t>(1, 400)(random);
        ExpectComplete(index, spheres, ProbeNear(spheres, random), below);
      }
      if (HasFailure()) return;
      for (std::size_t i = 0; i < spheres.size(); ++i) {
        Sphere& s = spheres[i];
        const double move = c.step * s.radius;
        s.centre = {s.centre.x + move * unit(random), s.centre.y + move * unit(random),
                    s.centre.z + move * unit(random)};
        s.radius *= c.grow;
        index.Update(static_cast<std::int32_t>(i), s.centre, s.radius);
      }
    }
  }
}

TEST(SphereIndex, SpheresAndPointsThatAreNotFiniteAreNeverRuledOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  SphereIndex index(1e-6, 4, 0.125);
  index.Insert(0, {0, 0, 0}, 1e6);
  index.Insert(1, {1e11, 0, 0}, 1e9);
  index.Insert(2, {-1e11, 0, 0}, inf);
  // A sphere that was on the grid leaves it: its size is no number now.
  index.Update(1, {1e11, 0, 0}, nan);
  EXPECT_EQ((std::vector<std::int32_t>{2, 1}), index.Candidates({5e12, 5e12, 5e12}, 3));
  EXPECT_EQ((std::vector<std::int32_t>{1}), index.Candidates({5e12, 5e12, 5e12}, 2));
  EXPECT_EQ((std::vector<std::int32_t>{2, 1, 0}), index.Candidates({nan, 0, 0}, 3));
  // And comes back to it.
  index.Update(1, {1e11, 0, 0}, 1e9);
  EXPECT_EQ((std::vector<std::int32_t>{2, 1}), index.Candidates({1e11 + 5e8, 0, 0}, 3));
  EXPECT_EQ((std::vector<std::int32_t>{2}), index.Candidates({5e12, 5e12, 5e12}, 3));
}

}  // namespace
