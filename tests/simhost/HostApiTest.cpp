// The host API as modules see it, on a world built through TestWorld.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/api/HostApi.h"
#include "host/shell/api/HostState.h"
#include "host/shell/testapi/TestWorld.h"
#include "tests/simhost/SimhostTestSupport.h"

namespace {

using simhost::TestWorld;
using ::testing::HasSubstr;

// The host's declarations take names as char*.
char* Name(const char* name) { return const_cast<char*>(name); }

// Kilograms here and metres below. SetUp works out Ship's orbital speed from both, so changing one
// value alone still gives a circular orbit.
constexpr double kEarthMass = 5.973e24;
constexpr double kEarthRadius = 6.371e6;

// One fixed body and one vessel in a circular orbit with a main engine and a
// pitch pair, docked to a second vessel.
struct SmallWorld : ::testing::Test {
  // GoogleTest builds a new fixture object for each test, so bodies, vessels and records do not
  // carry over from one test to the next through this member.
  TestWorld world;
  OBJHANDLE earth = nullptr, ship = nullptr, cargo = nullptr;

  // The order matters: Earth is added before the vessels that name it as refBody, and Ship before
  // Cargo, because the first vessel added gets the focus and later tests command thrust through
  // the focus interface.
  void SetUp() override {
    simhost::BodySpec e;
    e.name = "Earth";
    e.mass = kEarthMass;
    e.radius = kEarthRadius;
    earth = world.AddBody(e);
    simhost::VesselSpec s;
    s.name = "Ship";
    s.emptyMass = 1000;
    s.maxPropellant = 500;
    s.propellant = 500;
    s.pmi = VECTOR3{2, 2, 1};
    // The main engine pushes along +z. The pitch pair pushes +y at z = 2 and -y at z = -2 with 10
    // each: the forces cancel while the torques, 2 * 10 each, have the same sign and add up to 40
    // about x.
    s.thrusters = std::vector<simhost::ThrusterSpec>{
        {{0, 0, -2}, {0, 0, 1}, 2000, 3000, {THGROUP_MAIN}},
        {{0, 0, 2}, {0, 1, 0}, 10, 1000, {THGROUP_ATT_PITCHUP}},
        {{0, 0, -2}, {0, -1, 0}, 10, 1000, {THGROUP_ATT_PITCHUP}}};
    s.docks = std::vector<simhost::PortSpec>{{{0, 0, 3}, {0, 0, 1}, {0, 1, 0}}};
    s.refBody = "Earth";
    const double r = kEarthRadius + 300e3;
    s.relPos = {r, 0, 0};
    // Circular speed is sqrt(G * M / r). With r = 6.671e6 m that is about 7.73 km/s, directed
    // along z and so at right angles to the position on x.
    s.relVel = {0, 0, std::sqrt(6.67259e-11 * kEarthMass / r)};
    ship = world.AddVessel(s);
    simhost::VesselSpec c;
    c.name = "Cargo";
    c.emptyMass = 200;
    c.docks = std::vector<simhost::PortSpec>{{{0, 0, 1}, {0, 0, 1}, {0, 1, 0}}};
    c.refBody = "Earth";
    c.relPos = {kEarthRadius + 300e3, 0, 100};
    cargo = world.AddVessel(c);
    // Port 0 of each vessel is joined to the other; the dock queries below and the check after
    // Cargo's deletion depend on this link.
    world.Dock(ship, 0, cargo, 0);
    // Several tests compare exact numbers of log lines, commands and refused calls, so anything
    // recorded while the world was built must not be counted.
    world.ClearRecords();
  }

  // This member hides the free function of the same name, so the call inside has to be qualified.
  bool Logged(const std::string& text) const {
    return simhost::testing::Logged(world.LogLines(), text);
  }
};

TEST_F(SmallWorld, ObjectsAreFoundByNameAndIndex) {
  ASSERT_NE(earth, nullptr);
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(oapiGetGbodyCount(), 1u);
  EXPECT_EQ(oapiGetGbodyByIndex(0), earth);
  EXPECT_EQ(oapiGetGbodyByName(Name("Earth")), earth);
  EXPECT_EQ(oapiGetGbodyByName(Name("Mars")), nullptr);
  EXPECT_EQ(oapiGetVesselCount(), 2u);
  EXPECT_EQ(oapiGetVesselByName(Name("Ship")), ship);
  EXPECT_EQ(oapiGetFocusObject(), ship);  // the first vessel has the focus
  VESSEL* v = oapiGetFocusInterface();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v, oapiGetVesselInterface(ship));
  EXPECT_EQ(v->GetHandle(), ship);
  EXPECT_STREQ(v->GetName(), "Ship");
  EXPECT_EQ(v->GetGravityRef(), earth);
  // Empty mass plus the full propellant load: 1000 + 500.
  EXPECT_DOUBLE_EQ(v->GetMass(), 1500);
  EXPECT_DOUBLE_EQ(v->GetEmptyMass(), 1000);
  EXPECT_DOUBLE_EQ(oapiGetSize(earth), kEarthRadius);

  char name[4];
  oapiGetObjectName(earth, name, sizeof name);
  EXPECT_STREQ(name, "Ear");  // cut to the buffer, always terminated
}

TEST_F(SmallWorld, DockAndThrusterQueries) {
  VESSEL* v = world.Interface(ship);
  ASSERT_EQ(v->DockCount(), 1u);
  DOCKHANDLE d = v->GetDockHandle(0);
  EXPECT_EQ(v->GetDockStatus(d), cargo);
  // Ship has one dock, so index 1 is just past the end and must give null.
  EXPECT_EQ(v->GetDockHandle(1), nullptr);
  ASSERT_EQ(v->GetGroupThrusterCount(THGROUP_MAIN), 1u);
  THRUSTER_HANDLE th = v->GetGroupThruster(THGROUP_MAIN, 0);
  EXPECT_DOUBLE_EQ(v->GetThrusterMax0(th), 2000);
  EXPECT_DOUBLE_EQ(v->GetThrusterIsp0(th), 3000);
  EXPECT_EQ(v->GetGroupThrusterCount(THGROUP_ATT_PITCHUP), 2u);
  // A thruster of another vessel is not this vessel's.
  EXPECT_DOUBLE_EQ(world.Interface(cargo)->GetThrusterMax0(th), 0.0);
  // A zero alone could be mistaken for a real thrust value; the log line shows that the call was
  // refused.
  EXPECT_TRUE(Logged("GetThrusterMax0"));
}

// Every query with an empty or unknown handle: an empty result and a log
// line naming the function, never a crash.
TEST_F(SmallWorld, EmptyAndUnknownHandlesGiveEmptyResultsAndALogLine) {
  // With the check on, the null pass of the loop would fail the test through the installed
  // reporter, even where the results are right.
  world.SetEmptyHandleCheck(false);  // these calls are made on purpose here
  // Its address is not null, yet it is no handle that the world gave out, so the host has to tell
  // it apart by more than a null test.
  int stranger = 0;
  for (OBJHANDLE bad : {static_cast<OBJHANDLE>(nullptr), static_cast<OBJHANDLE>(&stranger)}) {
    struct Case {
      const char* function;
      // The host call is wrapped so that it runs only after the records have been cleared for its
      // case.
      std::function<bool()> emptyResult;
    };
    const Case cases[] = {
        {"oapiGetMass", [&] { return oapiGetMass(bad) == 0.0; }},
        {"oapiGetSize", [&] { return oapiGetSize(bad) == 0.0; }},
        {"oapiGetGlobalPos",
         [&] {
           // Starting from ones shows that the host wrote the zeros; an output left untouched
           // would fail.
           VECTOR3 p{1, 1, 1};
           oapiGetGlobalPos(bad, &p);
           return p.x == 0 && p.y == 0 && p.z == 0;
         }},
        {"oapiGetRelativePos",
         [&] {
           VECTOR3 p{1, 1, 1};
           oapiGetRelativePos(ship, bad, &p);
           return p.x == 0 && p.y == 0 && p.z == 0;
         }},
        {"oapiGetRelativeVel",
         [&] {
           VECTOR3 p{1, 1, 1};
           // Here the bad handle comes first and in the case above second, so each of the two
           // positions is tried with a valid partner.
           oapiGetRelativeVel(bad, earth, &p);
           return p.x == 0 && p.y == 0 && p.z == 0;
         }},
        {"oapiGetBarycentre",
         [&] {
           VECTOR3 p{1, 1, 1};
           oapiGetBarycentre(bad, &p);
           return p.x == 0 && p.y == 0 && p.z == 0;
         }},
        {"oapiGetObjectName",
         [&] {
           char buf[8] = "x";
           oapiGetObjectName(bad, buf, sizeof buf);
           return buf[0] == '\0';
         }},
        {"oapiGetVesselInterface", [&] { return oapiGetVesselInterface(bad) == nullptr; }},
        {"GetDockStatus", [&] { return world.Interface(ship)->GetDockStatus(bad) == nullptr; }},
        {"GetAttachmentStatus",
         [&] { return world.Interface(ship)->GetAttachmentStatus(bad) == nullptr; }},
        {"GetThrusterIsp0", [&] { return world.Interface(ship)->GetThrusterIsp0(bad) == 0.0; }},
        {"GetThrusterLevel", [&] { return world.Interface(ship)->GetThrusterLevel(bad) == 0.0; }},
    };
    for (const auto& c : cases) {
      // Clearing per case makes the counts below mean exactly one log line and one refused call
      // for this one function.
      world.ClearRecords();
      EXPECT_TRUE(c.emptyResult()) << c.function << " with " << bad;
      const auto lines = world.LogLines();
      ASSERT_EQ(lines.size(), 1u) << c.function << " with " << bad;
      EXPECT_THAT(lines[0], HasSubstr(c.function));
      const auto refused = world.RefusedCalls();
      ASSERT_EQ(refused.size(), 1u) << c.function << " with " << bad;
      EXPECT_EQ(refused[0].function, c.function);
      EXPECT_EQ(refused[0].emptyHandle, bad == nullptr) << c.function << ": " << refused[0].problem;
    }
  }
}

// The check that fails a test on a host call with an empty handle: it
// reports calls from any thread, only those with an empty handle, and
// nothing once a test has turned it off.
std::vector<std::string> g_reported;
// Appends without a lock. That holds because the test joins its extra thread before making the
// next host call.
void Capture(const std::string& what) { g_reported.push_back(what); }

TEST_F(SmallWorld, EmptyHandleCallsAreReportedFromAnyThreadWhileTheCheckIsOn) {
  // The reporter that test programs install fails the running test.
  EXPECT_NONFATAL_FAILURE(oapiGetMass(nullptr), "host call with an empty handle: oapiGetMass");
  // The swap comes after the check above, which needs the installed reporter. The old one is kept
  // so that it can be put back for later tests.
  const simhost::EmptyHandleReporter before = simhost::SetEmptyHandleReporter(&Capture);
  g_reported.clear();
  int stranger = 0;
  char name[8];
  // Joining at once also fixes the order of the reports: this one must come first in g_reported.
  std::thread([&] { oapiGetObjectName(nullptr, name, sizeof name); }).join();
  oapiGetMass(&stranger);                                                    // unknown, not empty
  world.Interface(ship)->SetThrusterGroupLevel(THGROUP_MAIN, std::nan(""));  // refused, no handle
  world.Interface(ship)->GetDockStatus(nullptr);
  world.SetEmptyHandleCheck(false);
  // Not reported, as the check is off, but still counted as refused. It is the sixth, counting the
  // oapiGetMass call made before the reporter was swapped.
  oapiGetSize(nullptr);
  simhost::SetEmptyHandleReporter(before);
  EXPECT_THAT(g_reported,
              ::testing::ElementsAre(HasSubstr("oapiGetObjectName (empty object handle)"),
                                     HasSubstr("GetDockStatus (empty dock handle)")));
  // All six are refused calls nonetheless.
  EXPECT_EQ(world.RefusedCalls().size(), 6u);
}

TEST_F(SmallWorld, AnInterfaceOfADeletedVesselAnswersEmpty) {
  // The pointer is fetched before the deletion and used after it, so the interface object must
  // stay callable when its vessel is gone.
  VESSEL* v = world.Interface(cargo);
  world.DeleteVessel(cargo);
  world.ClearRecords();
  EXPECT_STREQ(v->GetName(), "");
  EXPECT_DOUBLE_EQ(v->GetMass(), 0.0);
  // Zeroed first, so a 1 in m11 shows that the host wrote a value instead of leaving the matrix
  // alone.
  MATRIX3 r{};
  v->GetRotationMatrix(r);
  EXPECT_DOUBLE_EQ(r.m11, 1.0);
  v->SetThrusterGroupLevel(THGROUP_MAIN, 1.0);
  EXPECT_TRUE(world.ThrusterCommands().empty());
  // One line for each of the four calls on v: name, mass, rotation matrix and thruster level.
  EXPECT_EQ(world.LogLines().size(), 4u);
  // Ship's own dock handle is still valid; only its partner is gone, so the port must read as
  // free.
  EXPECT_EQ(world.Interface(ship)->GetDockStatus(world.Interface(ship)->GetDockHandle(0)), nullptr);
}

TEST_F(SmallWorld, BadThrusterGroupsAndLevelsAreRefused) {
  VESSEL* v = world.Interface(ship);
  v->SetThrusterGroupLevel(THGROUP_USER, 1.0);
  // NaN compares false with every bound, so a plain range check can let it through.
  v->SetThrusterGroupLevel(THGROUP_MAIN, std::nan(""));
  EXPECT_EQ(v->GetThrusterGroupLevel(THGROUP_USER), 0.0);
  EXPECT_TRUE(world.ThrusterCommands().empty());
  EXPECT_EQ(world.GroupLevel(ship, THGROUP_MAIN), 0.0);
  // Two refused settings and the refused reading of THGROUP_USER.
  EXPECT_EQ(world.LogLines().size(), 3u);
}

// A module object that commands thrust and time acceleration in its
// pre-step and records the times it was given.
class Recorder : public oapi::Module {
 public:
  Recorder() : oapi::Module(nullptr) {}
  void clbkPreStep(double simt, double simdt, double mjd) override {
    // The clock is read inside the callback, so the test can compare it with the mjd passed in.
    pre.push_back({simt, simdt, mjd, oapiGetSimMJD()});
    // The entry is pushed first, so size 2 means the second step, which has index 1. The commands
    // are thus given once, and both records must carry step 1.
    if (pre.size() == 2) {
      oapiGetFocusInterface()->SetThrusterGroupLevel(THGROUP_MAIN, 0.5);
      oapiSetTimeAcceleration(10);
    }
  }
  void clbkPostStep(double simt, double simdt, double mjd) override {
    post.push_back({simt, simdt, mjd, oapiGetSimMJD()});
  }
  void clbkDeleteVessel(OBJHANDLE h) override {
    deleted.push_back(h);
    // Looked up during the callback, since afterwards the handle no longer leads to a vessel.
    stillThere = oapiGetVesselInterface(h) != nullptr;
  }
  struct Times {
    double simt, simdt, mjd, clock;
  };
  std::vector<Times> pre, post;
  std::vector<OBJHANDLE> deleted;
  bool stillThere = false;
};

TEST_F(SmallWorld, StepsCallTheModulesAndRecordWhatTheyDid) {
  Recorder rec;
  // Registered by address, so rec has to live until EndSimulation at the end of the test.
  oapiRegisterModule(&rec);
  world.StartSimulation();
  world.SetMjd(55000.0);
  // The index is that of the last step done: -1 before any, then 2 after three steps.
  EXPECT_EQ(world.StepIndex(), -1);
  world.Step(3);
  EXPECT_EQ(world.StepIndex(), 2);
  ASSERT_EQ(rec.pre.size(), 3u);
  ASSERT_EQ(rec.post.size(), 3u);
  // Pre-step: the end of the coming step; the clock still at its start.
  const double dt = 1.0 / 60.0;
  EXPECT_NEAR(rec.pre[0].simt, dt, 1e-12);
  EXPECT_NEAR(rec.pre[0].simdt, dt, 1e-12);
  // One step is about 1.9e-7 days, far more than the 1e-10 tolerance, so the start and end of a
  // step cannot be confused.
  EXPECT_NEAR(rec.pre[0].mjd, 55000.0 + dt / 86400, 1e-10);
  EXPECT_NEAR(rec.pre[0].clock, 55000.0, 1e-10);
  EXPECT_NEAR(rec.post[0].clock, rec.pre[0].mjd, 1e-10);
  // The third step is ten times longer: warp 10 from the second pre-step on.
  EXPECT_NEAR(rec.pre[2].simdt, 10 * dt, 1e-12);

  ASSERT_EQ(world.ThrusterCommands().size(), 1u);
  const auto& cmd = world.ThrusterCommands()[0];
  EXPECT_EQ(cmd.step, 1);
  EXPECT_EQ(cmd.vessel, ship);
  EXPECT_EQ(cmd.group, THGROUP_MAIN);
  EXPECT_DOUBLE_EQ(cmd.level, 0.5);
  // Set in step 1 and still held after step 2, though no further command was given.
  EXPECT_DOUBLE_EQ(world.GroupLevel(ship, THGROUP_MAIN), 0.5);
  ASSERT_EQ(world.TimeAccChanges().size(), 1u);
  EXPECT_EQ(world.TimeAccChanges()[0].step, 1);
  EXPECT_DOUBLE_EQ(world.TimeAccChanges()[0].from, 1);
  EXPECT_DOUBLE_EQ(world.TimeAccChanges()[0].to, 10);
  bool sawFocus = false;
  for (const auto& c : world.HostCalls()) {
    if (c.function == "SetThrusterGroupLevel") {
      EXPECT_EQ(c.vessel, ship);
    }
    if (c.function == "oapiGetFocusInterface") sawFocus = true;
  }
  // The loop above would also pass on an empty list; this shows that calls were recorded.
  EXPECT_TRUE(sawFocus);

  // The deleted-vessel callback comes while the vessel still exists.
  world.DeleteVessel(cargo);
  ASSERT_EQ(rec.deleted.size(), 1u);
  EXPECT_EQ(rec.deleted[0], cargo);
  EXPECT_TRUE(rec.stillThere);
  EXPECT_EQ(oapiGetVesselByName(Name("Cargo")), nullptr);
  world.EndSimulation();
}

TEST_F(SmallWorld, TimeAccelerationStaysInTheHostsRange) {
  world.StartSimulation();
  // Too large a value is cut to the upper limit and still counts as a change, without a log line.
  oapiSetTimeAcceleration(1e9);
  EXPECT_DOUBLE_EQ(oapiGetTimeAcceleration(), 100000);
  // A negative value and NaN are refused instead of cut: the rate stays at 100000, and each leaves
  // one log line but no change record.
  oapiSetTimeAcceleration(-1);
  oapiSetTimeAcceleration(std::nan(""));
  EXPECT_DOUBLE_EQ(oapiGetTimeAcceleration(), 100000);
  EXPECT_EQ(world.TimeAccChanges().size(), 1u);
  EXPECT_EQ(world.LogLines().size(), 2u);
}

// Plain TEST rather than TEST_F, so no SmallWorld, and with it no TestWorld, is built for these
// calls.
TEST(HostApiWithoutWorld, CallsGiveEmptyResults) {
  EXPECT_EQ(oapiGetGbodyCount(), 0u);
  EXPECT_EQ(oapiGetFocusInterface(), nullptr);
  EXPECT_EQ(oapiGetSimMJD(), 0.0);
  VECTOR3 p{1, 2, 3};
  oapiGetGlobalPos(nullptr, &p);
  EXPECT_EQ(p.x, 0);  // no world: the empty result, no crash
}

}  // namespace
