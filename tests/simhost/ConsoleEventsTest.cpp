// The host events the console reports: one line each, with the simulated
// time; attitude pulses told as one stretch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/shell/api/HostState.h"
#include "host/shell/session/ConsoleEvents.h"
#include "host/shell/testapi/TestWorld.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks which lines a ConsoleEvents object prints as a small world changes. The fixture builds
// two vessels near one body and takes a baseline. Each test then changes an engine level, the time
// acceleration or the vessel list, and calls Look to compare the world with what was seen before.
// Simulated time moves only through Step, so the times in the expected lines follow from the 0.5 s
// frame.
class ConsoleEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    simhost::BodySpec earth;
    earth.name = "Earth";
    earth.mass = 5.972e24;
    earth.radius = 6.371e6;
    world_.AddBody(earth);
    simhost::VesselSpec vessel;
    vessel.emptyMass = 1000;
    vessel.propellant = 500;
    vessel.maxPropellant = 500;
    vessel.pmi = VECTOR3{1, 1, 1};
    vessel.thrusters =
        std::vector<simhost::ThrusterSpec>{{{0, 0, -1}, {0, 0, 1}, 100, 3000, {THGROUP_MAIN}},
                                           {{0, 0, 1}, {0, 1, 0}, 1, 3000, {THGROUP_ATT_PITCHUP}}};
    vessel.refBody = "Earth";
    vessel.relVel = {0, 0, 7500};
    for (const char* name : {"Probe", "Other"}) {
      vessel.name = name;
      // Probe sits at y = 0 and Other at y = 1000, so the two don't share a position.
      vessel.relPos = {7e6, name[0] == 'P' ? 0.0 : 1e3, 0};
      world_.AddVessel(vessel);
    }
    world_.SetFrameLength(0.5);
    // Must come after the vessels are added: the first Look is expected to be empty.
    events_.Reset(world_.State());
  }

  VESSEL& Probe() { return *world_.Interface(world_.VesselHandle("Probe")); }

  // The lines one look gives.
  std::vector<std::string> Look(const char* by = "module") {
    events_.Check(world_.State(), by, output_);
    std::vector<std::string> lines;
    std::istringstream in(text_.str());
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Emptied so that the next look returns only its own lines.
    text_.str("");
    return lines;
  }

  simhost::TestWorld world_;
  std::ostringstream text_;
  // Holds a reference to text_, so text_ must be declared before it.
  simhost::ConsoleOutput output_{text_};
  simhost::ConsoleEvents events_;
};

TEST_F(ConsoleEventsTest, EnginesWarpAndDeletionOneLineEach) {
  EXPECT_THAT(Look(), IsEmpty());
  Probe().SetThrusterGroupLevel(THGROUP_MAIN, 0.5);
  EXPECT_THAT(Look(), ElementsAre("event 0.00 s: Probe: main engine (group 0) on"));
  Probe().SetThrusterGroupLevel(THGROUP_MAIN, 1.0);  // a change of level is no switch
  // Two frames of 0.5 s bring the clock to 1.00 s, the time in the next lines.
  world_.Step(2);
  EXPECT_THAT(Look(), IsEmpty());
  Probe().SetThrusterGroupLevel(THGROUP_MAIN, 0.0);
  EXPECT_THAT(Look(), ElementsAre("event 1.00 s: Probe: main engine (group 0) off"));

  simhost::SetTimeAcc(world_.State(), 10);
  // The name passed to Look decides who the line credits with the change.
  EXPECT_THAT(Look("console"),
              ElementsAre("event 1.00 s: time acceleration 1 -> 10 by the console"));
  simhost::SetTimeAcc(world_.State(), 2);
  EXPECT_THAT(Look(), ElementsAre("event 1.00 s: time acceleration 10 -> 2 by a module"));

  world_.DeleteVessel(world_.VesselHandle("Other"));
  EXPECT_THAT(Look(), ElementsAre("event 1.00 s: vessel Other deleted"));
  // A deletion is told once, not on each later look.
  EXPECT_THAT(Look(), IsEmpty());
}

TEST_F(ConsoleEventsTest, AttitudePulsesAreOneStretch) {
  // Pulses 0.5 s apart: on once; then quiet, and off 2 s after the last pulse.
  for (int pulse = 0; pulse < 4; ++pulse) {
    Probe().SetThrusterGroupLevel(THGROUP_ATT_PITCHUP, 0.2);
    const auto on = Look();
    if (pulse == 0) {
      EXPECT_THAT(on, ElementsAre("event 0.00 s: Probe: attitude thrusters on (pitch up)"));
    } else {
      EXPECT_THAT(on, IsEmpty()) << pulse;
    }
    // The thruster burns for this one frame, so pulses begin at 0.00, 0.50, 1.00 and 1.50 s.
    world_.Step();
    Probe().SetThrusterGroupLevel(THGROUP_ATT_PITCHUP, 0.0);
    EXPECT_THAT(Look(), IsEmpty()) << pulse;
  }
  world_.Step(2);  // at 3.00 s, 1.5 s after the last pulse: still within the stretch
  EXPECT_THAT(Look(), IsEmpty());
  // Now 3.50 s, 2 s after 1.50 s, when a look last saw the thruster on; it was shut at 2.00 s.
  world_.Step();
  EXPECT_THAT(Look(),
              ElementsAre("event 3.50 s: Probe: attitude thrusters off (last pulse at 1.50 s)"));
}

}  // namespace
