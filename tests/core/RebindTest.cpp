// The controlled vessel changing or going in the middle of a flight: the
// vessel the autopilot stops flying is left with nothing burning on its
// account, in the very step it is let go, and the pilot's own groups stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/VesselSnapshot.h"
#include "scenario/ScenarioState.h"
#include "tests/core/CoreFixture.h"

namespace core_test {
namespace {

constexpr MATRIX3 kNoseOutward{0, 0, 1, 0, 1, 0, -1, 0, 0};  // 90 degrees off prograde
constexpr int kAutopilotGroups[] = {0, 3, 4, 5, 6, 7, 8};

enum class Phase { kMidTurn, kMidBurn };
enum class Rebind { kFocusThenVesselRequest, kScenarioLine, kDeletion };

struct RebindCase {
  const char* name;
  Phase phase;
  Rebind rebind;
};

void PrintTo(const RebindCase& c, std::ostream* os) { *os << c.name; }

class RebindTest : public CoreFixture, public ::testing::WithParamInterface<RebindCase> {
 protected:
  // Probe flown with AB and AA on until the phase's groups are firing.
  ManeuverData FlyProbeInto(Phase phase) {
    world_.StartSimulation();
    world_.SetFrameLength(0.1);
    core_.BindVessel(world_.Interface(probe_));
    // Mid-turn: the window ten minutes off, the nose 90 degrees away;
    // mid-burn: the window open for a minute more, lined up.
    const ManeuverData m = phase == Phase::kMidTurn ? Burn(600, 60) : Burn(0.5, 60);
    if (phase == Phase::kMidTurn) world_.SetRotation(probe_, kNoseOutward, {0, 0, 0});
    SetPlan({m});
    core_.autoBurn = true;
    core_.autoAttitude = true;
    world_.RunFor(phase == Phase::kMidTurn ? 10.0 : 2.0);
    return m;
  }

  double Firing(OBJHANDLE v, Phase phase) const {
    if (phase == Phase::kMidBurn) return world_.GroupLevel(v, THGROUP_MAIN);
    double most = 0;
    for (int g : kAttitudeGroups) most = std::max(most, world_.GroupLevel(v, g));
    return most;
  }

  void Rebind(Rebind how, const ManeuverData& m) {
    switch (how) {
      case Rebind::kFocusThenVesselRequest: {
        world_.SetFocus(other_);
        VesselData data{};
        ASSERT_TRUE(TakeVesselSnapshot(core_, world_.Mjd(), data));
        break;
      }
      case Rebind::kScenarioLine:
        world_.LoadBlock(opcLoadState, {"VESSEL Other", "MANEUVER " + FormatManeuverLine(m)});
        break;
      case Rebind::kDeletion:
        world_.DeleteVessel(probe_);
        break;
    }
  }

  std::vector<std::string> ReleaseLines() const {
    std::vector<std::string> out;
    for (const auto& l : world_.LogLines()) {
      if (l.find("no longer flown") != std::string::npos) out.push_back(l);
    }
    return out;
  }
};

TEST_P(RebindTest, TheOldVesselsAutopilotGroupsAreOffOneStepLater) {
  const RebindCase& c = GetParam();
  const ManeuverData m = FlyProbeInto(c.phase);
  ASSERT_GT(Firing(probe_, c.phase), 0.0) << "the phase's groups should be firing";
  world_.ClearRecords();

  Rebind(c.rebind, m);
  world_.Step();

  EXPECT_EQ(ReleaseLines(),
            std::vector<std::string>{
                "Burnwise: Probe is no longer flown: autopilot thrusters off (groups 0, 3-8)"});
  if (c.rebind == Rebind::kDeletion) {
    // Gone: what it was told before it went is all there is to see.
    for (int g : kAutopilotGroups) {
      const auto& cmds = world_.ThrusterCommands();
      const auto last = std::find_if(
          cmds.rbegin(), cmds.rend(),
          [&](const simhost::ThrusterCommand& t) { return t.vessel == probe_ && t.group == g; });
      ASSERT_NE(last, cmds.rend()) << "group " << g;
      EXPECT_EQ(last->level, 0.0) << "group " << g;
    }
    EXPECT_EQ(core_.vessel, nullptr);
    return;
  }
  for (int g : kAutopilotGroups) EXPECT_EQ(world_.GroupLevel(probe_, g), 0.0) << "group " << g;
  // The new vessel is the one flown now: its burn or its turn.
  EXPECT_EQ(core_.vesselHandle, other_);
  world_.RunFor(1.0);
  EXPECT_GT(Firing(other_, c.phase), 0.0);
  for (int g : kAutopilotGroups) EXPECT_EQ(world_.GroupLevel(probe_, g), 0.0) << "group " << g;
}

INSTANTIATE_TEST_SUITE_P(
    Flights, RebindTest,
    ::testing::Values(
        RebindCase{"MidTurnFocusThenVessel", Phase::kMidTurn, Rebind::kFocusThenVesselRequest},
        RebindCase{"MidTurnScenarioLine", Phase::kMidTurn, Rebind::kScenarioLine},
        RebindCase{"MidTurnDeletion", Phase::kMidTurn, Rebind::kDeletion},
        RebindCase{"MidBurnFocusThenVessel", Phase::kMidBurn, Rebind::kFocusThenVesselRequest},
        RebindCase{"MidBurnScenarioLine", Phase::kMidBurn, Rebind::kScenarioLine},
        RebindCase{"MidBurnDeletion", Phase::kMidBurn, Rebind::kDeletion}),
    [](const auto& info) { return std::string(info.param.name); });

// Groups the autopilot let go of by its own switches are the pilot's: a
// later change of vessel leaves them as they are, and binding the same
// vessel again lets go of nothing.
TEST_F(RebindTest, GroupsLetGoOfBySwitchesAndTheSameVesselAreLeftAlone) {
  FlyProbeInto(Phase::kMidBurn);
  VESSEL* probe = world_.Interface(probe_);
  core_.BindVessel(probe);
  EXPECT_TRUE(ReleaseLines().empty());
  EXPECT_EQ(world_.GroupLevel(probe_, THGROUP_MAIN), 1.0);

  core_.autoBurn = false;      // AB off: the engine stops, and is the pilot's again
  core_.ToggleAutoAttitude();  // AA off
  world_.Step();
  probe->SetThrusterGroupLevel(THGROUP_MAIN, 0.7);
  probe->SetThrusterGroupLevel(THGROUP_ATT_PITCHUP, 0.3);
  world_.SetFocus(other_);
  VesselData data{};
  ASSERT_TRUE(TakeVesselSnapshot(core_, world_.Mjd(), data));
  world_.Step();
  EXPECT_TRUE(ReleaseLines().empty());
  EXPECT_EQ(world_.GroupLevel(probe_, THGROUP_MAIN), 0.7);
  EXPECT_EQ(world_.GroupLevel(probe_, THGROUP_ATT_PITCHUP), 0.3);
}

}  // namespace
}  // namespace core_test
