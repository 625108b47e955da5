// The body tree against the pairwise search it replaces: for the default
// system and for generated systems (moons, moons of moons, bodies sharing
// spheres), every node, parent and printed number is the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <rapidxml/rapidxml_print.hpp>
#include <string>
#include <vector>

#include "export/BodyTree.h"
#include "host/shell/testapi/TestWorld.h"
#include "testkit/PrintedTree.h"

namespace {

using simhost::BodySpec;
using simhost::TestWorld;

// ---- The reference: one distance query per pair of bodies, searched from
// the nearest lower index downwards, as the tree was first built.
namespace reference {

double Norm(const VECTOR3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

VECTOR3 RelativePos(OBJHANDLE body, OBJHANDLE ref) {
  VECTOR3 p{0, 0, 0};
  oapiGetRelativePos(body, ref, &p);
  return p;
}

VECTOR3 RelativeVel(OBJHANDLE body, OBJHANDLE ref) {
  VECTOR3 v{0, 0, 0};
  oapiGetRelativeVel(body, ref, &v);
  return v;
}

std::unique_ptr<CelBodyData> MakeNode(std::int32_t i, double orbitEpoch,
                                      const std::vector<CelBodyData*>& table) {
  auto node = std::make_unique<CelBodyData>();
  node->id = i;
  node->handle = oapiGetGbodyByIndex(i);
  oapiGetObjectName(node->handle, node->name, sizeof node->name);
  node->mass = oapiGetMass(node->handle);
  node->radius = oapiGetSize(node->handle);
  node->orbitEpoch = orbitEpoch;
  if (i == 0) {
    node->soi = 1e100;
    return node;
  }
  for (std::int32_t j = i - 1; j >= 0; --j) {
    CelBodyData* candidate = table[static_cast<std::size_t>(j)];
    const double d = Norm(RelativePos(node->handle, candidate->handle));
    if (d < candidate->soi || j == 0) {
      node->parent = candidate;
      node->soi = std::pow(node->mass / candidate->mass, 0.4) * d;
      break;
    }
  }
  return node;
}

void BarycentreState(const CelBodyData& body, const CelBodyData& parent, double mu, VECTOR3& p,
                     VECTOR3& v) {
  VECTOR3 bary{0, 0, 0};
  VECTOR3 parentPos{0, 0, 0};
  oapiGetBarycentre(body.handle, &bary);
  oapiGetGlobalPos(parent.handle, &parentPos);
  const VECTOR3 pb{bary.x - parentPos.x, bary.y - parentPos.y, bary.z - parentPos.z};
  double m = body.mass;
  const VECTOR3 ownVel = RelativeVel(body.handle, parent.handle);
  VECTOR3 s{body.mass * ownVel.x, body.mass * ownVel.y, body.mass * ownVel.z};
  for (const auto& child : body.children) {
    const VECTOR3 cv = RelativeVel(child->handle, parent.handle);
    m = m + child->mass;
    s = {s.x + child->mass * cv.x, s.y + child->mass * cv.y, s.z + child->mass * cv.z};
  }
  const VECTOR3 vb{s.x / m, s.y / m, s.z / m};
  const double speed = Norm(vb);
  const double ab = -mu / (speed * speed - 2.0 * mu / Norm(pb));
  p = RelativePos(body.handle, parent.handle);
  const double r = Norm(p);
  const double scale = std::sqrt(2.0 * mu / r - mu / ab) / speed;
  v = {vb.x * scale, vb.y * scale, vb.z * scale};
}

void ComputeOrbit(CelBodyData& node) {
  const CelBodyData& parent = *node.parent;
  const double mu = kGravitationalConstant * (parent.mass + node.mass);
  VECTOR3 p{0, 0, 0};
  VECTOR3 v{0, 0, 0};
  if (node.children.empty()) {
    p = RelativePos(node.handle, parent.handle);
    v = RelativeVel(node.handle, parent.handle);
  } else {
    BarycentreState(node, parent, mu, p, v);
  }
  node.orbit = StateToElements({p.x, p.z, p.y}, {v.x, v.z, v.y}, mu);
}

std::unique_ptr<CelBodyData> SnapshotBodies(double mjd) {
  const auto count = static_cast<std::int32_t>(oapiGetGbodyCount());
  if (count <= 0) return nullptr;
  const double orbitEpoch = ((mjd * 24.0) * 60.0) * 60.0;
  std::vector<CelBodyData*> table(static_cast<std::size_t>(count), nullptr);
  std::unique_ptr<CelBodyData> root;
  for (std::int32_t i = 0; i < count; ++i) {
    std::unique_ptr<CelBodyData> node = MakeNode(i, orbitEpoch, table);
    table[static_cast<std::size_t>(i)] = node.get();
    if (node->parent != nullptr) {
      node->parent->children.push_back(std::move(node));
    } else {
      root = std::move(node);
    }
  }
  for (std::int32_t i = 1; i < count; ++i) ComputeOrbit(*table[static_cast<std::size_t>(i)]);
  return root;
}

}  // namespace reference

int Depth(const CelBodyData& node) {
  int deepest = 0;
  for (const auto& child : node.children) deepest = std::max(deepest, Depth(*child));
  return deepest + 1;
}

// A star and bodies in random order of kinds: planets (some of them inside
// the sphere of the planet before), moons, moons of moons, and now and then
// a body fixed in space anywhere.
void AddGenerated(TestWorld& world, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  BodySpec star;
  star.name = "Star";
  star.mass = 2e30;
  star.radius = 7e8;
  world.AddBody(star);
  std::string planet, moon;
  for (int made = 1; made < count; ++made) {
    BodySpec b;
    b.name = "Body" + std::to_string(made);
    b.radius = 1e6;
    b.orbit.e = 0.1 * unit(random);
    b.orbit.i = 0.3 * unit(random);
    b.orbit.lan = 6.28 * unit(random);
    b.orbit.meanAnomaly = 6.28 * unit(random);
    const double kind = unit(random);
    if (planet.empty() || kind < 0.25) {
      b.parent = "Star";
      b.mass = std::pow(10.0, 22 + 5 * unit(random));
      b.orbit.a = 5e10 * (1 + 40 * unit(random));
      planet = b.name;
      moon.clear();
    } else if (moon.empty() || kind < 0.6) {
      b.parent = planet;
      b.mass = std::pow(10.0, 18 + 4 * unit(random));
      b.orbit.a = 2e7 * (1 + 30 * unit(random));
      moon = b.name;
    } else if (kind < 0.95) {
      b.parent = moon;
      b.mass = std::pow(10.0, 12 + 4 * unit(random));
      b.orbit.a = 1e5 * (1 + 20 * unit(random));
    } else {
      b.mass = 1e15;
      b.pos = {2e12 * (unit(random) - 0.5), 1e11 * (unit(random) - 0.5),
               2e12 * (unit(random) - 0.5)};
    }
    ASSERT_NE(world.AddBody(b), nullptr) << b.name;
  }
}

long RelativePosCalls(const TestWorld& world) {
  long n = 0;
  for (const auto& c : world.HostCalls()) n += c.function == "oapiGetRelativePos";
  return n;
}

struct SystemCase {
  const char* name;
  int bodies;  // 0: the default system
  unsigned seed;
};

void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.name; }

class BodyTreeReferenceTest : public ::testing::TestWithParam<SystemCase> {};

TEST_P(BodyTreeReferenceTest, TheTreeIsTheOneThePairwiseSearchBuilds) {
  const SystemCase& c = GetParam();
  std::unique_ptr<TestWorld> world;
  if (c.bodies == 0) {
    const char* root = std::getenv("BURNWISE_SIM_ROOT");
    ASSERT_NE(root, nullptr) << "BURNWISE_SIM_ROOT is set by ctest";
    world = std::make_unique<TestWorld>(std::string(root) + "/Config/Sol.sys");
  } else {
    world = std::make_unique<TestWorld>();
    AddGenerated(*world, c.bodies, c.seed);
  }
  const auto count = static_cast<long>(oapiGetGbodyCount());
  ASSERT_GE(count, c.bodies);
  world->SetMjd(55000.5);

  world->ClearRecords();
  const auto expected = reference::SnapshotBodies(55000.5);
  const long pairwiseCalls = RelativePosCalls(*world);
  world->ClearRecords();
  const auto got = SnapshotBodies(55000.5);
  const long calls = RelativePosCalls(*world);

  ASSERT_NE(got, nullptr);
  EXPECT_EQ(Printed(*got), Printed(*expected));
  // The answer's writer lays the tree out as the XML library prints it.
  EXPECT_EQ(Printed(*got), ReferencePrinted(*got));
  if (c.bodies >= 1000) {
    EXPECT_GE(Depth(*expected), 4);  // moons of moons
  }
  // The distance queries: about two per body, against about one per pair.
  EXPECT_LE(calls, 3 * count) << "pairwise: " << pairwiseCalls;
}

INSTANTIATE_TEST_SUITE_P(Systems, BodyTreeReferenceTest,
                         ::testing::Values(SystemCase{"Default", 0, 0},
                                           SystemCase{"Generated60", 60, 1},
                                           SystemCase{"Generated1000", 1000, 2},
                                           SystemCase{"Generated2000", 2000, 3},
                                           SystemCase{"Generated2000Other", 2000, 4}));

}  // namespace
