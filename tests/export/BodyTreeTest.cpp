// The celestial-body tree on worlds built through the host's test API:
// parents by sphere of influence, orbits about them, the printed document
// and the answer.
#include <gtest/gtest.h>

#include <cmath>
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

constexpr double kSunMass = 1.989e30;
constexpr double kPlanetMass = 5.972e24;
constexpr double kMoonMass = 7.342e22;
constexpr double kAu = 1.496e11;

// Places a body by explicit state, with no parent or orbit. Call order matters: the tests expect
// ids to count up from 0 in the order bodies are added, so the Sun goes in first to be the root.
OBJHANDLE AddFixed(TestWorld& world, const std::string& name, double mass, VECTOR3 pos,
                   VECTOR3 vel = {0, 0, 0}) {
  BodySpec b;
  b.name = name;
  b.mass = mass;
  b.radius = 1e6;
  b.pos = pos;
  b.vel = vel;
  return world.AddBody(b);
}

// Depth-first search by id, null when the id is absent. The result points into the tree, so the
// snapshot must outlive it.
const CelBodyData* Find(const CelBodyData& node, std::int32_t id) {
  if (node.id == id) return &node;
  for (const auto& child : node.children) {
    if (const CelBodyData* found = Find(*child, id)) return found;
  }
  return nullptr;
}

// Counts the node itself and its descendants. It reveals a body that hangs in two places, which
// Find would miss because it stops at the first match.
int CountNodes(const CelBodyData& node) {
  int n = 1;
  for (const auto& child : node.children) n += CountNodes(*child);
  return n;
}

TEST(BodyTree, OneBodyIsARootWithoutOrbitOrChildren) {
  TestWorld world;
  AddFixed(world, "Sun", 2e30, {0, 0, 0});
  const auto root = SnapshotBodies(55847.43373693723);
  ASSERT_NE(nullptr, root);
  // The date is three multiplications (…760e+009), not one by 86400 (…770e+009).
  EXPECT_EQ(
      "<CelBodyData>\n"
      "\t<id>0</id>\n"
      "\t<name>Sun</name>\n"
      "\t<mass>2.0000000000000000e+030</mass>\n"
      "\t<radius>1.0000000000000000e+006</radius>\n"
      "\t<soi>1.0000000000000000e+100</soi>\n"
      "\t<orbit>\n"
      "\t\t<a>0.0000000000000000e+000</a>\n"
      "\t\t<e>0.0000000000000000e+000</e>\n"
      "\t\t<i>0.0000000000000000e+000</i>\n"
      "\t\t<theta>0.0000000000000000e+000</theta>\n"
      "\t\t<omegab>0.0000000000000000e+000</omegab>\n"
      "\t\t<L>0.0000000000000000e+000</L>\n"
      "\t</orbit>\n"
      "\t<orbitEpoch>4.8252182748713760e+009</orbitEpoch>\n"
      "\t<children/>\n"
      "</CelBodyData>\n"
      "\n",
      Printed(*root));
}

TEST(BodyTree, PlanetOfAStarHasItsSphereAndOrbit) {
  TestWorld world;
  AddFixed(world, "Sun", kSunMass, {0, 0, 0});
  // Circular orbit inclined by 0.3 rad to the host's x-z plane (y is the pole).
  const double mu = kGravitationalConstant * (kSunMass + kPlanetMass);
  // Circular speed, about 29.8 km/s. The planet's mass is part of mu, so the semi-major axis comes
  // out as kAu within the tight bound below.
  const double speed = std::sqrt(mu / kAu);
  // The velocity is at right angles to the x axis. Once y and z change places it reads (0, cos
  // 0.3, sin 0.3) times speed, which tilts the orbit by 0.3 rad with the angular momentum still
  // towards the pole.
  AddFixed(world, "Earth", kPlanetMass, {kAu, 0, 0},
           {0, speed * std::sin(0.3), speed * std::cos(0.3)});

  const auto root = SnapshotBodies(55000.5);
  ASSERT_EQ(1u, root->children.size());
  const CelBodyData& earth = *root->children[0];
  EXPECT_EQ(1, earth.id);
  EXPECT_EQ(root.get(), earth.parent);
  // Exact equality on purpose: mass ratio to the power 0.4 times the distance, about 9.25e8 m
  // here.
  EXPECT_EQ(std::pow(kPlanetMass / kSunMass, 0.4) * kAu, earth.soi);
  EXPECT_NEAR(kAu, earth.orbit.a, 1e-9 * kAu);
  EXPECT_LT(earth.orbit.e, 1e-9);
  EXPECT_NEAR(0.3, earth.orbit.i, 1e-12);  // prograde: not pi - 0.3
  // Multiplies in the order 24, 60, 60, because the comparison is exact and a single factor can
  // round differently.
  EXPECT_EQ(55000.5 * 24.0 * 60.0 * 60.0, earth.orbitEpoch);
}

// Both cases put the Moon 3.844e8 m from the planet, well inside its sphere of about 9.25e8 m.
// Only the listing order can therefore change the parent.
struct OrderCase {
  const char* label;
  bool moonFirst;
};

TEST(BodyTree, AMoonListedBeforeItsPlanetGoesUnderTheStar) {
  for (const OrderCase c : {OrderCase{"planet first", false}, OrderCase{"moon first", true}}) {
    SCOPED_TRACE(c.label);
    TestWorld world;
    AddFixed(world, "Sun", kSunMass, {0, 0, 0});
    const VECTOR3 planetPos{kAu, 0, 0};
    const VECTOR3 moonPos{kAu + 3.844e8, 0, 0};
    if (c.moonFirst) AddFixed(world, "Moon", kMoonMass, moonPos, {0, 0, 3e4});
    AddFixed(world, "Earth", kPlanetMass, planetPos, {0, 0, 3e4});
    if (!c.moonFirst) AddFixed(world, "Moon", kMoonMass, moonPos, {0, 0, 3e4 + 1e3});

    const auto root = SnapshotBodies(55000.5);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(3, CountNodes(*root));
    // Ids follow the listing order, so the Moon is 1 when listed first and 2 when listed after the
    // planet.
    const std::int32_t moonId = c.moonFirst ? 1 : 2;
    const std::int32_t earthId = c.moonFirst ? 2 : 1;
    const CelBodyData* moon = Find(*root, moonId);
    const CelBodyData* earth = Find(*root, earthId);
    ASSERT_NE(nullptr, moon);
    ASSERT_NE(nullptr, earth);
    EXPECT_EQ(c.moonFirst ? root.get() : earth, moon->parent);
    EXPECT_EQ(c.moonFirst ? 0u : 1u, earth->children.size());
  }
}

TEST(BodyTree, PlanetWithAMoonFollowsTheBarycentre) {
  TestWorld world;
  AddFixed(world, "Sun", kSunMass, {0, 0, 0});
  const double mu = kGravitationalConstant * (kSunMass + kPlanetMass);
  AddFixed(world, "Earth", kPlanetMass, {kAu, 0, 0}, {0, 0, std::sqrt(mu / kAu)});
  BodySpec moon;
  moon.name = "Moon";
  moon.mass = kPlanetMass / 10;  // heavy, so that the barycentre is far off the centre
  moon.radius = 1.7e6;
  // This body is given by parent and elements instead of position and velocity, so the test reads
  // its state back from the host before comparing.
  moon.parent = "Earth";
  moon.orbit.a = 4e8;
  moon.orbit.e = 0.05;
  moon.orbit.i = 0.1;
  moon.orbit.epochMjd = 55000.5;
  world.AddBody(moon);
  const OBJHANDLE sun = world.Body("Sun");
  const OBJHANDLE earth = world.Body("Earth");
  const OBJHANDLE moonHandle = world.Body("Moon");

  const auto root = SnapshotBodies(55000.5);
  ASSERT_EQ(1u, root->children.size());
  const CelBodyData& e = *root->children[0];
  ASSERT_EQ(1u, e.children.size());
  const CelBodyData& m = *e.children[0];

  // The moon: its plain state about the planet, with mu of planet and moon.
  VECTOR3 p, v;
  oapiGetRelativePos(moonHandle, earth, &p);
  oapiGetRelativeVel(moonHandle, earth, &v);
  // The y and z components change places because the host's pole is y and the elements are
  // measured against z. The same inputs go through the same function, so a and L can be compared
  // exactly.
  const OrbitElements plain = StateToElements({p.x, p.z, p.y}, {v.x, v.z, v.y},
                                              kGravitationalConstant * (kPlanetMass + moon.mass));
  EXPECT_EQ(plain.a, m.orbit.a);
  EXPECT_EQ(plain.L, m.orbit.L);
  EXPECT_NEAR(4e8, m.orbit.a, 1e-9 * 4e8);

  // The planet: the semi-major axis of the barycentre's orbit (vis-viva with
  // the planet's own mu), at the planet's own distance.
  VECTOR3 bary, sunPos, ve, vm;
  oapiGetBarycentre(earth, &bary);
  oapiGetGlobalPos(sun, &sunPos);
  oapiGetRelativeVel(earth, sun, &ve);
  oapiGetRelativeVel(moonHandle, sun, &vm);
  const double total = kPlanetMass + moon.mass;
  // Mass-weighted mean velocity of the pair. With the moon at a tenth of the planet's mass the
  // weights are 10/11 and 1/11.
  const VECTOR3 vb{(kPlanetMass * ve.x + moon.mass * vm.x) / total,
                   (kPlanetMass * ve.y + moon.mass * vm.y) / total,
                   (kPlanetMass * ve.z + moon.mass * vm.z) / total};
  // The barycentre comes back as a global position, so the Sun's position is subtracted to make it
  // relative like the velocities.
  const VECTOR3 pb{bary.x - sunPos.x, bary.y - sunPos.y, bary.z - sunPos.z};
  const OrbitElements barycentric = StateToElements({pb.x, pb.z, pb.y}, {vb.x, vb.z, vb.y}, mu);
  EXPECT_NEAR(barycentric.a, e.orbit.a, 1e-9 * kAu);
  // The planet's own wobble would give a visibly different orbit.
  oapiGetRelativePos(earth, sun, &p);
  const OrbitElements own = StateToElements({p.x, p.z, p.y}, {ve.x, ve.z, ve.y}, mu);
  // Guards the check above: the planet's own orbit must differ by more than 1e-6 AU, a thousand
  // times the tolerance, or the test could not tell the two orbits apart.
  EXPECT_GT(std::fabs(own.a - e.orbit.a), 1e-6 * kAu);
}

TEST(BodyTree, ABodyExactlyOnASphereIsOutsideIt) {
  const double soi = std::pow(kPlanetMass / kSunMass, 0.4) * kAu;
  struct Case {
    const char* label;
    double offset;
    bool underPlanet;
  };
  for (const Case c :
       {Case{"on the sphere", soi, false}, Case{"just inside", std::nextafter(soi, 0.0), true}}) {
    SCOPED_TRACE(c.label);
    TestWorld world;
    AddFixed(world, "Sun", kSunMass, {0, 0, 0});
    AddFixed(world, "Earth", kPlanetMass, {kAu, 0, 0}, {0, 0, 3e4});
    // The offset runs along z, where the planet's coordinate is 0. Near 9e8 m adjacent doubles are
    // about 1e-7 m apart, a step that would vanish if added to kAu, where the spacing is about
    // 3e-5 m.
    AddFixed(world, "Probe", 1000, {kAu, 0, c.offset}, {0, 0, 3e4});
    const auto root = SnapshotBodies(55000.5);
    const CelBodyData* earth = Find(*root, 1);
    const CelBodyData* probe = Find(*root, 2);
    ASSERT_NE(nullptr, probe);
    // The premise of both cases: if the tree's sphere differed by one bit from the value computed
    // here, the offset would no longer sit on the boundary.
    ASSERT_EQ(soi, earth->soi);
    EXPECT_EQ(c.underPlanet ? earth : root.get(), probe->parent);
  }
}

TEST(BodyTree, DegenerateStatesPrintAsNonFiniteNumbers) {
  TestWorld world;
  AddFixed(world, "Sun", kSunMass, {0, 0, 0});
  // Same position as the Sun, so the distance is zero and the eccentricity vector has no
  // direction. The next body has distance but no velocity, which leaves the inclination undefined
  // instead.
  AddFixed(world, "AtCentre", 1000, {0, 0, 0}, {0, 0, 3e4});
  AddFixed(world, "Still", 1000, {kAu, 0, 0}, {0, 0, 0});
  const auto root = SnapshotBodies(55000.5);
  ASSERT_EQ(2u, root->children.size());
  const std::string text = Printed(*root);
  EXPECT_NE(std::string::npos, text.find("<e>NaN</e>")) << text;  // no direction at the centre
  EXPECT_NE(std::string::npos, text.find("<i>NaN</i>")) << text;  // no angular momentum
  // The closing tag and two newlines are 16 characters; finding them shows that the non-finite
  // values did not cut the document short.
  EXPECT_EQ("</CelBodyData>\n\n", text.substr(text.size() - 16));
}

TEST(BodyTree, NamesAreEscapedAsTheXmlLibraryPrintsThem) {
  TestWorld world;
  AddFixed(world, "Sun & <Co> \"big\" 'star'", kSunMass, {0, 0, 0});
  AddFixed(world, "a>b", kPlanetMass, {kAu, 0, 0}, {0, 0, 3e4});
  AddFixed(world, "Moon\twith tab", 7e22, {kAu + 4e8, 0, 0}, {0, 0, 3.1e4});
  const auto root = SnapshotBodies(55000.5);
  const std::string text = Printed(*root);
  // Compares the whole text, so the tab and the > in the other names are covered too. The literal
  // below pins the escapes without relying on the reference printer.
  EXPECT_EQ(text, ReferencePrinted(*root));
  EXPECT_NE(std::string::npos,
            text.find("<name>Sun &amp; &lt;Co&gt; &quot;big&quot; &apos;star&apos;</name>"))
      << text;
}

// Takes exactly answerLength bytes, since the buffer may be larger than the answer.
std::string AnswerText(const LinkServer& link) {
  return std::string(link.answer.data(), static_cast<std::size_t>(link.answerLength));
}

TEST(BodyTreeAnswer, AnswerHoldsTheWholePrintedTree) {
  // 120 bodies print to about twice the answer buffer's first size.
  for (const int planets : {1, 119}) {
    SCOPED_TRACE(planets);
    TestWorld world;
    AddFixed(world, "Sun", kSunMass, {0, 0, 0});
    for (int j = 0; j < planets; ++j) {
      // Planets lie 1.496e11 m apart, while the widest sphere, that of the outermost one, is about
      // 1.1e11 m. None falls inside another's sphere and the tree stays flat.
      AddFixed(world, "Planet" + std::to_string(j), kPlanetMass, {kAu * (1 + j), 0, 0},
               {0, 0, 3e4});
    }
    BurnwiseCore core(nullptr);
    LinkServer link(core);
    // Kind and state are set by hand to put the link where a received request would leave it.
    link.requestKind = CelestialBodies;
    link.state = RequestPending;
    AnswerCelestialBodies(core, link, 55000.5);
    EXPECT_EQ(AnswerReady, link.state.load());
    // A second snapshot of the unchanged world at the same date gives the same text, so it can
    // serve as the expected document.
    const std::string document = Printed(*SnapshotBodies(55000.5));
    EXPECT_EQ("01" + document + "\x03", AnswerText(link));
    if (planets > 1) {
      // Keeps the large case meaningful: a shorter document might fit without the buffer having to
      // grow.
      EXPECT_GT(document.size(), 32768u);
    }
  }
}

TEST(BodyTreeAnswer, AnEmptyBodyListGetsAnEmptyDocument) {
  TestWorld world;
  BurnwiseCore core(nullptr);
  LinkServer link(core);
  link.requestKind = CelestialBodies;
  link.state = RequestPending;
  EXPECT_EQ(nullptr, SnapshotBodies(55000.5));
  AnswerCelestialBodies(core, link, 55000.5);
  EXPECT_EQ(AnswerReady, link.state.load());
  // Even without a document the answer keeps its frame: the two-digit code, a lone newline and the
  // 0x03 end byte.
  EXPECT_EQ("01\n\x03", AnswerText(link));
}

}  // namespace
