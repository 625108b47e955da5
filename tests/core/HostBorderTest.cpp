// Every entry the host calls in module Burnwise catches at the border: a
// host function that throws inside it (as an allocation failure would)
// ends as one log line of the module, and the host runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/shell/api/MfdDisplays.h"
#include "host/shell/api/ModuleRegistry.h"
#include "host/shell/testapi/ThrowInjection.h"
#include "scenario/ScenarioState.h"
#include "testkit/BorderFailure.h"
#include "testkit/Environment.h"
#include "tests/mfd/MfdFixture.h"

DLLCLBK void InitModule(HINSTANCE hDLL);

namespace core_test {
namespace {

bool IsModuleFailure(const std::string& line) {
  return burnwise::test::IsBorderFailure(line, "Burnwise Error: ");
}

class HostBorderTest;

struct BorderCase {
  const char* entry;         // the module's function that the host calls
  const char* hostFunction;  // the host call inside it that throws
  void (*call)(HostBorderTest&);
};

void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.entry << " / " << c.hostFunction; }

class HostBorderTest : public MfdFixture, public ::testing::WithParamInterface<BorderCase> {
 public:
  // A plan and a bound vessel, so that every entry reaches its host calls.
  void Prepare() {
    core_.BindVessel(world_.Interface(probe_));
    SetPlan({Burn(600, 60)});
    SetTargets({"ISS"});
    display_ = Open();
  }

  void Save() { world_.SaveBlock(opcSaveState); }
  void Load(const std::vector<std::string>& lines) { world_.LoadBlock(opcLoadState, lines); }
  void Redraw() { world_.Redraw(display_); }
  void Press(int button) { EXPECT_TRUE(world_.PressButton(display_, button)); }
  void OpenAnother() { world_.OpenMfd("Burnwise"); }
  void Step() { world_.Step(); }
  void AutoAttitudeOn() { core_.autopilot.autoAttitude = true; }

 protected:
  simhost::MfdId display_ = -1;
};

TEST_P(HostBorderTest, AThrowingHostCallIsOneLogLineAndTheHostRunsOn) {
  const BorderCase& c = GetParam();
  Prepare();
  world_.ClearRecords();
  world_.ThrowOnNextCall(c.hostFunction);
  c.call(*this);
  EXPECT_FALSE(simhost::ThrowInjectionArmed()) << "the entry made no call of " << c.hostFunction;
  // One line of the module; the host reports nothing of its own catching
  // (it may say what it got: an MFD mode that made no display).
  std::vector<std::string> failures, hostCaught;
  for (const auto& line : world_.LogLines()) {
    if (IsModuleFailure(line)) failures.push_back(line);
    if (line.find("failed") != std::string::npos && !IsModuleFailure(line)) {
      hostCaught.push_back(line);
    }
  }
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(hostCaught, std::vector<std::string>{});

  // The host goes on: the same entry and the next steps run without a fault.
  world_.ClearRecords();
  c.call(*this);
  world_.Step(2);
  for (const auto& line : world_.LogLines()) EXPECT_FALSE(IsModuleFailure(line)) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HostBorderTest,
    ::testing::Values(
        BorderCase{"opcSaveState", "oapiWriteScenario_string", [](HostBorderTest& t) { t.Save(); }},
        BorderCase{"opcSaveState", "GetName", [](HostBorderTest& t) { t.Save(); }},
        BorderCase{"opcLoadState", "oapiReadScenario_nextline",
                   [](HostBorderTest& t) { t.Load({"TARGETS \"A\" "}); }},
        BorderCase{"opcLoadState", "oapiGetVesselByName",
                   [](HostBorderTest& t) { t.Load({"VESSEL Probe"}); }},
        BorderCase{"BurnwiseMFD::Update", "oapiGetSimMJD", [](HostBorderTest& t) { t.Redraw(); }},
        BorderCase{"BurnwiseMFD::Update", "MFD2::Title", [](HostBorderTest& t) { t.Redraw(); }},
        BorderCase{"BurnwiseMFD::Update", "MFD2::GetDefaultFont",
                   [](HostBorderTest& t) { t.Redraw(); }},
        BorderCase{"BurnwiseMFD::Update", "oapiGetObjectName",
                   [](HostBorderTest& t) { t.Redraw(); }},
        BorderCase{"BurnwiseMFD::ConsumeButton", "MFD::InvalidateDisplay",
                   [](HostBorderTest& t) { t.Press(0); }},
        BorderCase{"BurnwiseMFD::ConsumeButton", "SetThrusterGroupLevel",
                   [](HostBorderTest& t) {
                     t.AutoAttitudeOn();  // the press turns it off and stops the thrusters
                     t.Press(1);
                   }},
        BorderCase{"BurnwiseMFD::MsgProc", "MFD::MFD", [](HostBorderTest& t) { t.OpenAnother(); }},
        BorderCase{"clbkPreStep", "oapiGetTimeAcceleration", [](HostBorderTest& t) { t.Step(); }}));

// The registrations of InitModule are guarded one by one: the one that did
// not fail still takes place.
TEST(InitModuleBorderTest, EachRegistrationFailsAlone) {
  burnwise::test::SetEnvironment("BURNWISE_LISTEN", "127.0.0.1:0");
  for (const char* failing : {"oapiRegisterModule", "oapiRegisterMFDMode"}) {
    BurnwiseCore* core = nullptr;
    {
      simhost::TestWorld world;
      world.ThrowOnNextCall(failing);
      InitModule(nullptr);
      core = coreInstance;
      EXPECT_FALSE(simhost::ThrowInjectionArmed()) << failing;
      const auto logged = world.LogLines();
      ASSERT_EQ(logged.size(), 1u) << failing;
      EXPECT_TRUE(IsModuleFailure(logged[0])) << logged[0];
      const auto registered = simhost::RegisteredModules();
      const bool moduleRegistered =
          std::find(registered.begin(), registered.end(), core) != registered.end();
      const bool modeRegistered = world.OpenMfd("Burnwise") != -1;
      EXPECT_EQ(moduleRegistered, std::string(failing) != "oapiRegisterModule") << failing;
      EXPECT_EQ(modeRegistered, std::string(failing) != "oapiRegisterMFDMode") << failing;
    }
    delete core;
  }
}

}  // namespace
}  // namespace core_test
