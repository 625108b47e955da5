// The body tree against the pairwise search it replaces: for the default
// system and for generated systems (moons, moons of moons, bodies sharing
// spheres), every node, parent and printed number is the same, also for
// the tree the answers keep while the bodies move and change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <rapidxml/rapidxml_print.hpp>
#include <string>
#include <vector>

#include "core/BurnwiseCore.h"
#include "export/BodyTree.h"
#include "host/shell/testapi/TestWorld.h"
#include "link/LinkServer.h"
#include "protocol/ExportAnswers.h"
#include "protocol/MessageCode.h"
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

void MakeWorld(const SystemCase& c, std::unique_ptr<TestWorld>& world) {
  if (c.bodies == 0) {
    const char* root = std::getenv("BURNWISE_SIM_ROOT");
    ASSERT_NE(root, nullptr) << "BURNWISE_SIM_ROOT is set by ctest";
    world = std::make_unique<TestWorld>(std::string(root) + "/Config/Sol.sys");
  } else {
    world = std::make_unique<TestWorld>();
    AddGenerated(*world, c.bodies, c.seed);
  }
}

class BodyTreeReferenceTest : public ::testing::TestWithParam<SystemCase> {};

TEST_P(BodyTreeReferenceTest, TheTreeIsTheOneThePairwiseSearchBuilds) {
  const SystemCase& c = GetParam();
  std::unique_ptr<TestWorld> world;
  ASSERT_NO_FATAL_FAILURE(MakeWorld(c, world));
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

// ---- The kept tree of the answers: each answer is the tree of its moment,
// however the bodies moved or changed since the last one.

std::string ReferenceText(double mjd) {
  const auto root = reference::SnapshotBodies(mjd);
  return root ? Printed(*root) : std::string();
}

std::string KeptText(BodyTreeCache& kept, double mjd) {
  const CelBodyData* root = kept.Snapshot(mjd);
  return root ? Printed(*root) : std::string();
}

constexpr double kSecond = 1.0 / 86400.0;  // d

class KeptTreeTest : public ::testing::TestWithParam<SystemCase> {};

TEST_P(KeptTreeTest, FollowsTheBodiesAsTheyMove) {
  const SystemCase& c = GetParam();
  std::unique_ptr<TestWorld> world;
  ASSERT_NO_FATAL_FAILURE(MakeWorld(c, world));
  world->SetRecording(false);
  BodyTreeCache kept;
  const double start = 55000.5;
  world->SetMjd(start);
  const CelBodyData* first = kept.Snapshot(start);
  ASSERT_NE(nullptr, first);
  // A second later the bodies are under the same parents: the tree is kept.
  world->SetMjd(start + kSecond);
  EXPECT_EQ(first, kept.Snapshot(start + kSecond));
  // From seconds to years: spheres move out of their cells, bodies change
  // parents, the date goes back.
  for (const double later : {0.0, 1.0, 2.0, 30.0, 600.0, 3600.0, 86400.0, 2.6e6, 3.2e7, 0.5}) {
    SCOPED_TRACE(later);
    const double mjd = start + later * kSecond;
    world->SetMjd(mjd);
    EXPECT_EQ(ReferenceText(mjd), KeptText(kept, mjd));
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, KeptTreeTest,
                         ::testing::Values(SystemCase{"Default", 0, 0},
                                           SystemCase{"Generated60", 60, 1},
                                           SystemCase{"Generated1000", 1000, 2}));

// A small body fixed in space where a planet on a circular orbit passes:
// under the star, then the planet, then the star again.
TEST(BodyTreeKept, ABodyThePlanetPassesChangesParentAndBack) {
  TestWorld world;
  BodySpec star;
  star.name = "Star";
  star.mass = 2e30;
  star.radius = 7e8;
  world.AddBody(star);
  BodySpec planet;
  planet.name = "Planet";
  planet.mass = 6e24;
  planet.radius = 6e6;
  planet.parent = "Star";
  planet.orbit.a = 1.5e11;  // sphere about 9e8 m; some 0.36 d to pass it
  const OBJHANDLE planetHandle = world.AddBody(planet);
  ASSERT_NE(nullptr, planetHandle);
  const double passing = 55000.5;
  world.SetMjd(passing);
  VECTOR3 where{0, 0, 0};
  oapiGetGlobalPos(planetHandle, &where);
  BodySpec probe;
  probe.name = "Probe";
  probe.mass = 1e10;
  probe.radius = 10;
  probe.pos = {where.x + 1e7, where.y, where.z};
  ASSERT_NE(nullptr, world.AddBody(probe));

  struct Moment {
    double mjd;
    const char* parent;
  };
  BodyTreeCache kept;
  for (const Moment m :
       {Moment{passing - 1.0, "Star"}, Moment{passing - 0.1, "Planet"}, Moment{passing, "Planet"},
        Moment{passing + 1.0, "Star"}, Moment{passing, "Planet"}}) {
    SCOPED_TRACE(m.mjd - passing);
    world.SetMjd(m.mjd);
    const CelBodyData* root = kept.Snapshot(m.mjd);
    ASSERT_NE(nullptr, root);
    const CelBodyData* probeNode = nullptr;
    for (const auto& child : root->children) {
      if (child->id == 2) probeNode = child.get();
      for (const auto& grandchild : child->children) {
        if (grandchild->id == 2) probeNode = grandchild.get();
      }
    }
    ASSERT_NE(nullptr, probeNode);
    EXPECT_STREQ(m.parent, probeNode->parent->name);
    EXPECT_EQ(ReferenceText(m.mjd), Printed(*root));
  }
}

std::string Answer(BurnwiseCore& core, double mjd) {
  LinkServer link(core);
  link.requestKind = CelestialBodies;
  link.state = RequestPending;
  AnswerCelestialBodies(core, link, mjd);
  EXPECT_EQ(AnswerReady, link.state.load());
  return std::string(link.answer.data(), static_cast<std::size_t>(link.answerLength));
}

// The core keeps the tree from one answer to the next, across bodies added
// by the test API and worlds replaced under it, whose bodies may even get
// the old ones' handles.
TEST(BodyTreeKept, TheAnswerIsNeverTheTreeOfOtherBodies) {
  BurnwiseCore core(nullptr);
  const double mjd = 55000.5;
  {
    TestWorld world;
    AddGenerated(world, 60, 5);
    EXPECT_EQ("01" + ReferenceText(mjd) + "\x03", Answer(core, mjd));
    // One more body, a new child of the star.
    BodySpec planet;
    planet.name = "LatePlanet";
    planet.mass = 1e24;
    planet.radius = 1e6;
    planet.parent = "Star";
    planet.orbit.a = 3e11;
    ASSERT_NE(nullptr, world.AddBody(planet));
    const std::string answer = Answer(core, mjd);
    EXPECT_NE(std::string::npos, answer.find("<name>LatePlanet</name>"));
    EXPECT_EQ("01" + ReferenceText(mjd) + "\x03", answer);
  }
  {
    // As many bodies as before, of other names, masses and places.
    TestWorld world;
    AddGenerated(world, 61, 6);
    world.SetMjd(mjd);
    EXPECT_EQ("01" + ReferenceText(mjd) + "\x03", Answer(core, mjd));
  }
  {
    TestWorld world;
    EXPECT_EQ("01\n\x03", Answer(core, mjd));
  }
}

// A host call that fails while the kept tree is read anew (as an
// allocation failure would) ends that answer as an empty document, and the
// next answer is the whole tree again.
TEST(BodyTreeKept, AFailingHostCallGetsAnEmptyAnswerAndTheNextOneIsWhole) {
  TestWorld world;
  AddGenerated(world, 60, 7);
  BurnwiseCore core(nullptr);
  double mjd = 55000.5;
  world.SetMjd(mjd);
  EXPECT_EQ("01" + ReferenceText(mjd) + "\x03", Answer(core, mjd));
  for (const char* failing :
       {"oapiGetGlobalPos", "oapiGetRelativePos", "oapiGetRelativeVel", "oapiGetBarycentre"}) {
    SCOPED_TRACE(failing);
    mjd += 10 * kSecond;
    world.SetMjd(mjd);
    world.ThrowOnNextCall(failing);
    EXPECT_EQ("01\n\x03", Answer(core, mjd));
    EXPECT_EQ("01" + ReferenceText(mjd) + "\x03", Answer(core, mjd));
  }
}

INSTANTIATE_TEST_SUITE_P(Systems, BodyTreeReferenceTest,
                         ::testing::Values(SystemCase{"Default", 0, 0},
                                           SystemCase{"Generated60", 60, 1},
                                           SystemCase{"Generated1000", 1000, 2},
                                           SystemCase{"Generated2000", 2000, 3},
                                           SystemCase{"Generated2000Other", 2000, 4}));

}  // namespace
