// The vessel snapshot on worlds built through the host's test API: mass
// accounting over docks and attachments, main engines, the exchanged frame,
// the date, the reference body's index and the printed answer.
#include <gtest/gtest.h>

#include <string>

#include "core/BurnwiseCore.h"
#include "export/VesselSnapshot.h"
#include "host/shell/testapi/TestWorld.h"
#include "link/LinkServer.h"
#include "protocol/ExportAnswers.h"
#include "protocol/MessageCode.h"

namespace {

using simhost::BodySpec;
using simhost::PortSpec;
using simhost::TestWorld;
using simhost::ThrusterSpec;
using simhost::VesselSpec;

// A vessel with whole-kilogram masses (sums exact in any order), two docks
// and one point for a child, one to hang on a parent.
VesselSpec MakeVessel(const std::string& name, double emptyMass, double propellant) {
  VesselSpec given;
  given.name = name;
  given.emptyMass = emptyMass;
  given.propellant = propellant;
  // Capacity is far above any propellant load given here, so reporting it in place of the actual
  // load would fail the fuel checks.
  given.maxPropellant = 10000;
  // Dock 0 faces +z and dock 1 faces -z, so joining port 0 to port 1 lines vessels up in a chain
  // and leaves the middle one a free port on each side.
  given.docks =
      std::vector<PortSpec>{{{0, 0, 5}, {0, 0, 1}, {0, 1, 0}}, {{0, 0, -5}, {0, 0, -1}, {0, 1, 0}}};
  given.childAttachments = std::vector<PortSpec>{{{0, 2, 0}, {0, 1, 0}, {0, 0, 1}}};
  given.parentAttachments = std::vector<PortSpec>{{{0, -2, 0}, {0, -1, 0}, {0, 0, 1}}};
  given.refBody = "Earth";
  given.relPos = {7.0e6, 0, 0};
  given.relVel = {0, 0, 7.5e3};
  return given;
}

// Call this before adding vessels, since MakeVessel names "Earth" as their reference. As the only
// body in such worlds it has index 0.
void AddEarth(TestWorld& world) {
  BodySpec earth;
  earth.name = "Earth";
  earth.mass = 5.972e24;
  earth.radius = 6.371e6;
  world.AddBody(earth);
}

class VesselSnapshotTest : public ::testing::Test {
 protected:
  VesselSnapshotTest() {
    AddEarth(world);
    p = world.AddVessel(MakeVessel("P", 1000, 500));
    q = world.AddVessel(MakeVessel("Q", 2000, 300));
    r = world.AddVessel(MakeVessel("R", 4000, 100));
  }

  // The snapshot describes the focus vessel, so focus is set first. The check is EXPECT_TRUE
  // because gtest's ASSERT macros cannot be used in a function that returns a value.
  VesselData Snapshot(OBJHANDLE focus, double mjd = 55000.5) {
    world.SetFocus(focus);
    VesselData data{};
    EXPECT_TRUE(TakeVesselSnapshot(core, mjd, data));
    return data;
  }

  // Declared before core and therefore destroyed after it, because core holds pointers to vessels
  // of this world.
  TestWorld world;
  BurnwiseCore core{nullptr};
  OBJHANDLE p, q, r;
};

// One join of two of the vessels P (0), Q (1) and R (2): docking the
// first's port 0 to the second's port 1, or attaching the second as a
// child of the first.
struct Join {
  bool dock;
  // Indices into the array of handles, in the order P, Q, R.
  int first, second;
};

struct MassCase {
  const char* label;
  std::vector<Join> joins;
  int focus;
  // Expected mass that the focus vessel's engines push besides its own propellant: its empty mass
  // plus the full mass of everything joined. From the middle of the chain that is 2000 + 1500 +
  // 4100 = 7600.
  double emptyMass;
};

// Masses: P 1000 + 500, Q 2000 + 300, R 4000 + 100 (empty + propellant).
const MassCase kMassCases[] = {
    {"single vessel", {}, 0, 1000},
    {"P docked to Q docked to R, from P", {{true, 0, 1}, {true, 1, 2}}, 0, 1000 + 2300 + 4100},
    {"P docked to Q docked to R, from the middle",
     {{true, 0, 1}, {true, 1, 2}},
     1,
     2000 + 1500 + 4100},
    {"child carrying a child, propellant included",
     {{false, 0, 1}, {false, 1, 2}},
     0,
     1000 + 2300 + 4100},
    {"docked and carrying", {{true, 0, 1}, {false, 0, 2}}, 0, 1000 + 2300 + 4100},
    {"the child's view does not include its parent", {{false, 0, 1}}, 1, 2000},
};

TEST(VesselSnapshotMass, MassAccountingOverDocksAndAttachments) {
  for (const MassCase& c : kMassCases) {
    SCOPED_TRACE(c.label);
    TestWorld w;
    AddEarth(w);
    BurnwiseCore core(nullptr);
    const OBJHANDLE vs[3] = {w.AddVessel(MakeVessel("P", 1000, 500)),
                             w.AddVessel(MakeVessel("Q", 2000, 300)),
                             w.AddVessel(MakeVessel("R", 4000, 100))};
    for (const Join& j : c.joins) {
      if (j.dock) {
        // Always port 0 to port 1, so in a chain Q meets P with port 1 and still has port 0 free
        // for R.
        w.Dock(vs[j.first], 0, vs[j.second], 1);
      } else {
        w.Attach(vs[j.first], 0, vs[j.second], 0);
      }
    }
    // A join the host refused would make the case trivial.
    for (const std::string& line : w.LogLines()) EXPECT_EQ(std::string::npos, line.find("refused"));
    w.SetFocus(vs[c.focus]);
    VesselData data{};
    ASSERT_TRUE(TakeVesselSnapshot(core, 55000.5, data));
    EXPECT_EQ(c.emptyMass, data.emptyMass);
    // Fuel is the focus vessel's own propellant only. What the others carry already counts in
    // emptyMass, so adding it here would count it twice.
    const double ownPropellant[3] = {500, 300, 100};
    EXPECT_EQ(ownPropellant[c.focus], data.fuelMass);
  }
}

// The group's exhaust velocity is what the rocket equation needs for the
// engines burning together: total thrust over total propellant flow.
TEST_F(VesselSnapshotTest, MainEngineIspIsTheGroupsThrustOverItsFlowAndThrustTheSum) {
  VesselSpec twin = MakeVessel("Twin", 1000, 500);
  // Two unequal main engines plus a stronger attitude thruster, which would visibly disturb both
  // figures if it were counted.
  twin.thrusters = std::vector<ThrusterSpec>{
      {{1, 0, -4}, {0, 0, 1}, 1.0e5, 3000, {THGROUP_MAIN}},
      {{-1, 0, -4}, {0, 0, 1}, 2.5e5, 4500, {THGROUP_MAIN}},
      {{0, 1, 4}, {0, -1, 0}, 9.0e5, 9000, {THGROUP_ATT_PITCHUP}},
  };
  // One exhaust velocity that does not divide evenly: kept exactly.
  VesselSpec same = MakeVessel("Same", 1000, 500);
  same.thrusters = std::vector<ThrusterSpec>{{{1, 0, -4}, {0, 0, 1}, 1.0e5, 3333.3, {0}},
                                             {{-1, 0, -4}, {0, 0, 1}, 2.5e5, 3333.3, {0}},
                                             {{0, 0, -4}, {0, 0, 1}, 3.3e4, 3333.3, {0}}};
  VesselSpec none = MakeVessel("NoMain", 1000, 500);
  none.thrusters = std::vector<ThrusterSpec>{{{0, 1, 4}, {0, -1, 0}, 500, 9000, {3}}};
  const OBJHANDLE twinHandle = world.AddVessel(twin);
  const OBJHANDLE sameHandle = world.AddVessel(same);
  const OBJHANDLE noneHandle = world.AddVessel(none);

  const VesselData t = Snapshot(twinHandle);
  // The flows are 33.33 and 55.56 kg/s, so the result is 350000 / 88.89 = 3937.5 m/s. A plain
  // average would give 3750 and a thrust-weighted one about 4071.
  EXPECT_DOUBLE_EQ(3.5e5 / (1.0e5 / 3000 + 2.5e5 / 4500), t.mainEngineISP);
  EXPECT_EQ(3.5e5, t.mainEngineThrust);

  // Exact equality: dividing summed thrust by summed flow could miss 3333.3 in the last bit, so a
  // velocity shared by the whole group must come through unchanged.
  EXPECT_EQ(3333.3, Snapshot(sameHandle).mainEngineISP);

  // Without main engines both figures must be 0, where thrust over flow would be 0/0. The thruster
  // in another group must not stand in for them.
  const VesselData n = Snapshot(noneHandle);
  EXPECT_EQ(0, n.mainEngineISP);
  EXPECT_EQ(0, n.mainEngineThrust);
}

TEST_F(VesselSnapshotTest, StateIsInTheExchangedFrame) {
  // Six different numbers, so any wrong pairing of components shows. Only y and z change places,
  // in position and velocity alike.
  world.SetVesselState(p, {1, 2, 3}, {4, 5, 6}, "Earth");
  const VesselData data = Snapshot(p);
  EXPECT_EQ(1, data.initialPosition.x);
  EXPECT_EQ(3, data.initialPosition.y);
  EXPECT_EQ(2, data.initialPosition.z);
  EXPECT_EQ(4, data.initialVelocity.x);
  EXPECT_EQ(6, data.initialVelocity.y);
  EXPECT_EQ(5, data.initialVelocity.z);
  EXPECT_EQ(0, data.celBodyId);
}

TEST_F(VesselSnapshotTest, EpochIsOneMultiplicationOfTheDate) {
  // This date converts exactly whichever way it is multiplied, so it checks the value alone; the
  // next date checks the rounding. The body tree multiplies in three steps and gives ...760e+009
  // for that one, so the two conversions are not interchangeable.
  EXPECT_EQ(4752043200.0, Snapshot(p, 55000.5).epoch);
  // Differs in the last bit from three multiplications by 24, 60 and 60.
  EXPECT_EQ(4825218274.871377, Snapshot(p, 55847.43373693723).epoch);
}

TEST(VesselSnapshotReference, CelBodyIdIsTheIndexOfTheGravityReference) {
  TestWorld world;
  const char* names[] = {"Sun", "Earth", "Moon"};
  const double masses[] = {1.989e30, 5.972e24, 7.342e22};
  const VECTOR3 positions[] = {{0, 0, 0}, {1.496e11, 0, 0}, {1.496e11 + 3.844e8, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    BodySpec b;
    b.name = names[i];
    b.mass = masses[i];
    b.radius = 1e6;
    b.pos = positions[i];
    world.AddBody(b);
  }
  VesselSpec v = MakeVessel("Lander", 1000, 500);
  v.refBody = "Moon";
  // The offset is along the host's z, so it must appear as y below. The value 2.0e6 also shows
  // that the position is relative to the Moon and not to the Sun or the Earth.
  v.relPos = {0, 0, 2.0e6};
  v.relVel = {1.6e3, 0, 0};
  world.SetFocus(world.AddVessel(v));
  BurnwiseCore core(nullptr);
  VesselData data{};
  ASSERT_TRUE(TakeVesselSnapshot(core, 55000.5, data));
  // Index in the order bodies were added: Sun 0, Earth 1, Moon 2.
  EXPECT_EQ(2, data.celBodyId);
  EXPECT_EQ(2.0e6, data.initialPosition.y);
}

TEST_F(VesselSnapshotTest, SnapshotBindsTheFocusVesselEachTime) {
  Snapshot(p);
  EXPECT_EQ(world.Interface(p), core.vessel);
  EXPECT_EQ(p, core.vesselHandle);
  // The second snapshot must replace an existing binding, not merely fill an empty one. Interface
  // and handle have to change together, or core would mix two vessels.
  Snapshot(q);
  EXPECT_EQ(world.Interface(q), core.vessel);
  EXPECT_EQ(q, core.vesselHandle);
}

std::string AnswerText(const LinkServer& link) {
  return std::string(link.answer.data(), static_cast<std::size_t>(link.answerLength));
}

TEST_F(VesselSnapshotTest, AnswerIsThePrintedVesselData) {
  // Values that are exact in binary, so the printed digits can be written out in full. The
  // negative one covers the sign.
  world.SetVesselState(p, {1, 2, 3}, {-4, 0.5, 6}, "Earth");
  world.SetFocus(p);
  LinkServer link(core);
  link.requestKind = MessageCode::Vessel;
  link.state = RequestPending;
  // Takes the snapshot itself, which is why the test sets only the focus beforehand.
  AnswerVessel(core, link, 55000.5);
  EXPECT_EQ(AnswerReady, link.state.load());
  EXPECT_EQ(
      "02<VesselData>\n"
      "\t<name>P</name>\n"
      "\t<emptyMass>1.0000000000000000e+003</emptyMass>\n"
      "\t<fuelMass>5.0000000000000000e+002</fuelMass>\n"
      "\t<mainEngineISP>0.0000000000000000e+000</mainEngineISP>\n"
      "\t<mainEngineThrust>0.0000000000000000e+000</mainEngineThrust>\n"
      "\t<initialPosition>\n"
      "\t\t<x>1.0000000000000000e+000</x>\n"
      "\t\t<y>3.0000000000000000e+000</y>\n"
      "\t\t<z>2.0000000000000000e+000</z>\n"
      "\t</initialPosition>\n"
      "\t<initialVelocity>\n"
      "\t\t<x>-4.0000000000000000e+000</x>\n"
      "\t\t<y>6.0000000000000000e+000</y>\n"
      "\t\t<z>5.0000000000000000e-001</z>\n"
      "\t</initialVelocity>\n"
      "\t<epoch>4.7520432000000000e+009</epoch>\n"
      "\t<celBodyId>0</celBodyId>\n"
      "</VesselData>\n"
      "\n\x03",
      AnswerText(link));
  // Answering a request also binds the vessel, as a direct snapshot does.
  EXPECT_EQ(world.Interface(p), core.vessel);
}

TEST(VesselSnapshotNoFocus, WithoutAFocusVesselTheAnswerIsEmptyAndTheBindingKept) {
  TestWorld world;
  AddEarth(world);
  // The world has a body but no vessel, and core starts unbound, so keeping the binding means that
  // core.vessel is still null at the end.
  BurnwiseCore core(nullptr);
  LinkServer link(core);
  link.requestKind = MessageCode::Vessel;
  link.state = RequestPending;
  AnswerVessel(core, link, 55000.5);
  EXPECT_EQ(AnswerReady, link.state.load());
  // The request is still completed: code, newline and end byte with no document between them.
  EXPECT_EQ("02\n\x03", AnswerText(link));
  EXPECT_EQ(nullptr, core.vessel);
  bool logged = false;
  for (const std::string& line : world.LogLines()) {
    // Looks for a fragment of the message, so the wording around it may change.
    logged = logged || line.find("no focus vessel") != std::string::npos;
  }
  EXPECT_TRUE(logged);
}

}  // namespace
